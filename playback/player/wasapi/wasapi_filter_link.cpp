// The session's view of its WASAPI filter: the player commands' requests passed to the filter and its
// renderer connection, and the factory the playback process installs. Main thread.
#include <cstring>

#include "playback/player/wasapi/wasapi_audio_renderer.h"
#include "playback/player/wasapi_filter.h"

namespace g_t {

namespace {

class wasapi_filter_link_t : public wasapi_filter_t {
 public:
  explicit wasapi_filter_link_t(com_ptr_t<wasapi_audio_renderer_t> filter) : filter_(std::move(filter)) {}

  IBaseFilter* filter() override { return filter_.get(); }
  IBasicAudio* basic_audio() override { return filter_.get(); }
  bool running() override { return link().running() != 0; }
  void set_soft_volume(bool on) override { filter_->set_soft_volume(on); }
  bool check_format() override { return filter_->check_format(); }
  void end_requests() override { link().end_requests(); }

  uint32_t set_audio_output(const player_audio_output_t& output) override { return link().set_audio_output(output); }
  uint32_t update_ch_div_params(const player_audio_output_t& output) override {
    return link().update_ch_div_params(output);
  }
  std::wstring ch_div_info() override { return link().get_ch_div_info(); }
  void ch_div_levels(uint8_t (&levels)[64]) override {
    link().levels();
    std::memcpy(levels, link().level_values, sizeof levels);
  }
  double pre_volume() override { return link().get_pre_volume(); }
  void set_pre_volume(double gain) override { link().set_pre_volume(gain); }
  uint32_t mute() override { return link().get_mute(); }
  void set_mute(uint32_t mute) override { link().set_mute(mute); }
  uint32_t shared_mode() override { return link().is_shared(); }
  uint32_t exclusive_mode() override { return link().is_shared_volume(); }

 private:
  wasapi_audio_renderer_t::renderer_t& link() { return filter_->connection(); }
  com_ptr_t<wasapi_audio_renderer_t> filter_;
};

std::unique_ptr<wasapi_filter_t> make_wasapi_filter(session_t& session, const std::wstring& device) {
  com_ptr_t<wasapi_audio_renderer_t> filter = wasapi_audio_renderer_t::create(&session, device);
  if (!filter) return nullptr;
  return std::make_unique<wasapi_filter_link_t>(std::move(filter));
}

}  // namespace

void install_wasapi_audio_renderer() { set_wasapi_filter_factory(make_wasapi_filter); }

}  // namespace g_t
