// Tests of the FIR crossover inside the DSP object: ways convolved on the core pool and mixed into the
// output pairs, whatever the number of pool workers; test thread.
#include <gtest/gtest.h>

#include "fir_test_support.h"
#include "pipeline_test_support.h"

namespace {

// Four linked FIR ways at 100, 800 and 5000 Hz, way w to output pair w.
ch_div_params_t four_way_fir(uint32_t type) {
  ch_div_params_t p = dsp_test::base_profile(4);
  const ch_div_params_t fir =
      fir_test::fir_profile(type, {{0, 100}, {100, 800}, {800, 5000}, {5000, 0}}, {1, 1, 1});
  p.filter_type = fir.filter_type;
  for (int w = 0; w < 4; ++w) {
    p.lp_enable[w] = fir.lp_enable[w];
    p.hp_enable[w] = fir.hp_enable[w];
    p.lp_xover_f64[w] = fir.lp_xover_f64[w];
    p.hp_xover_f64[w] = fir.hp_xover_f64[w];
  }
  for (int j = 0; j < 3; ++j) p.link[j] = fir.link[j];
  return p;
}

const std::vector<int> uneven_blocks{480, 1, 4096, 77, 1000};

TEST(fir_pipeline, completes_with_a_single_worker_and_with_all_workers_with_identical_output) {
  for (uint32_t type : {0u, 1u}) {
    const ch_div_params_t p = four_way_fir(type);
    const dsp_test::pcm_t in = dsp_test::stereo_noise(40000);
    std::vector<uint8_t> reference;
    for (int32_t workers : {1, 2, 0}) {
      auto dsp = dsp_test::prepared(p, workers);
      const std::vector<uint8_t> out = dsp_test::run_blocks(*dsp, in, true, uneven_blocks);
      ASSERT_EQ(out.size(), size_t(40000) * 8 * 12) << workers << " workers";
      if (reference.empty())
        reference = out;
      else
        EXPECT_TRUE(out == reference) << "type " << type << ", " << workers << " workers";
    }
  }
}

// With unit gains each output pair carries, exactly widened, its way's output of the FIR path alone.
TEST(fir_pipeline, each_output_pair_carries_its_fir_way) {
  const ch_div_params_t p = four_way_fir(0);
  const dsp_test::pcm_t in = dsp_test::stereo_noise(20000);
  auto dsp = dsp_test::prepared(p);
  const std::vector<uint8_t> out = dsp_test::run_blocks(*dsp, in, true, uneven_blocks);
  const fir_test::run_t ways = fir_test::run_blocks(p, in, {333});
  for (int o = 0; o < 8; ++o) {
    const std::vector<long double> channel = dsp_test::channel80(out, 8, o);
    const std::vector<g_t::fir_frame_t>& way = ways.ways[o / 2];
    for (size_t k = 0; k < channel.size(); ++k)
      ASSERT_EQ(channel[k], static_cast<long double>(o % 2 ? way[k].r : way[k].l))
          << "channel " << o << " frame " << k;
  }
}

}  // namespace
