// The commands a player sends on its channel's d pipe, served one at a time on the channel thread. Blocks
// from the peer are bounded and checked before use; one that breaks the rules ends this channel as a broken
// pipe would, and the other channels play on.
#include <memory>

#include "core/base/cs.h"
#include "core/child/child_process.h"
#include "core/settings/audio_output.h"
#include "core/base/pipe_io.h"
#include "playback/renderer/renderer.h"

namespace g_t {

namespace {

struct sample_release_t {
  void operator()(renderer_t::sample_t* s) const { s->release(); }
};
using sample_ptr_t = std::unique_ptr<renderer_t::sample_t, sample_release_t>;

// Stream times at or beyond this (300 ms) mean a preloaded player has queued enough.
constexpr int64_t preload_units = 1000000;
constexpr int64_t preload_limit = 2;

// A stop at an item's end finds at most a few of its packets still queued (its player's clock said the end
// had come before the render thread had written them); a stop with more queued is one before the end.
constexpr int64_t max_tail_at_end = 2500000;
// How long beyond their own length the render thread may take to write them.
constexpr DWORD tail_write_patience_ms = 500;

// Room for what the render and DSP threads will make of a packet, so that they need not allocate.
void reserve_outputs(renderer_t& r, renderer_t::sample_t* s, int32_t rate_factor, int32_t dsp_channels) {
  const WAVEFORMATEX* in = s->wave_format();
  if (!in) in = as_format(r.dsp ? r.dsp->out_format : r.requested_format);
  if (!in || in->nBlockAlign == 0) return;
  const size_t frames = s->data.size() / in->nBlockAlign;
  if (r.dsp) {
    s->dsp_output.reserve((frames * rate_factor / 8 + 64) * size_t(dsp_channels) * 12);
  } else if (r.shared_in_use && !r.format_in_use.empty() && in->nSamplesPerSec) {
    const WAVEFORMATEX* out = as_format(r.format_in_use);
    s->converted.reserve((frames * out->nSamplesPerSec / in->nSamplesPerSec + 512) * out->nBlockAlign);
  }
}

}  // namespace

void renderer_t::wasapi_t::serve_command(uint32_t code) {
  renderer_t& r = *owner;
  switch (code) {
    case renderer_cmd_push_sample:
      push_sample();
      break;
    case renderer_cmd_flush: {
      reply(uint32_t(1));
      lock_t held(&r.cs);
      r.drop_all(queue);
      end_marked = false;
      new_run();
      break;
    }
    case renderer_cmd_end_of_stream: {
      lock_t held(&r.cs);
      end_marked = true;
      break;
    }
    case renderer_cmd_get_mute: {
      BOOL mute = FALSE;
      {
        lock_t held(&r.cs);
        if (!r.shared_requested && r.endpoint_volume) r.endpoint_volume->GetMute(&mute);
      }
      reply(uint32_t(mute ? 1 : 0));
      break;
    }
    case renderer_cmd_set_mute: {
      const uint32_t mute = read_value<uint32_t>();
      {
        lock_t held(&r.cs);
        if (!r.shared_requested && r.endpoint_volume) r.endpoint_volume->SetMute(mute != 0, nullptr);
      }
      reply(uint32_t(1));
      break;
    }
    case renderer_cmd_get_volume: {
      float level = 1.0f;
      {
        lock_t held(&r.cs);
        UINT32 count = 0;
        if (r.shared_requested) {
          if (r.stream_volume && SUCCEEDED(r.stream_volume->GetChannelCount(&count)) && count > 0)
            r.stream_volume->GetChannelVolume(0, &level);
        } else if (r.endpoint_volume) {
          r.endpoint_volume->GetMasterVolumeLevelScalar(&level);
        }
      }
      reply(level);
      break;
    }
    case renderer_cmd_set_volume: {
      const float level = read_value<float>();
      {
        lock_t held(&r.cs);
        UINT32 count = 0;
        if (r.shared_requested) {
          if (r.stream_volume && SUCCEEDED(r.stream_volume->GetChannelCount(&count)))
            for (UINT32 c = 0; c < count; ++c) r.stream_volume->SetChannelVolume(c, level);
        } else if (r.endpoint_volume) {
          r.endpoint_volume->SetMasterVolumeLevelScalar(level, nullptr);
        }
      }
      reply(uint32_t(1));
      break;
    }
    case renderer_cmd_start: {
      {
        lock_t held(&r.cs);
        // The hand-over's run starts where the renderer placed its held packets.
        if (handed_over_run)
          handed_over_run = false;
        else
          new_run();
        if (is_first() && r.stopped) {
          r.stopped = false;
          if (r.audio_client) r.audio_client->Start();
        }
      }
      reply(uint32_t(1));
      break;
    }
    case renderer_cmd_stop: {
      // A player that stops after its marked end has been written (the end of its item) would otherwise
      // cut off what is still in the endpoint buffer; any other stop is at once.
      bool drained = false, carried_on = false;
      int64_t still_queued = 0;  // 100 ns of sound
      {
        lock_t held(&r.cs);
        drained = end_marked && queue.empty() && is_first();
        carried_on = end_marked && is_first() && r.next_is_held();
        if (end_marked && is_first() && !queue.empty()) still_queued = queue.tail->stop - queue.head->start;
      }
      if (carried_on) {
        // The item has ended and its prepared successor waits behind it: the stream goes on with that one,
        // which the render thread starts once this queue has drained. A stopped device would leave it
        // unstarted (the render thread chooses no channel while stopped), and the main program would
        // then drop it and start the next item afresh. The reply waits for the hand-over, so that this
        // player's exit does not take its last packets with it.
        r.wait_for_hand_over(this);
        reply(uint32_t(1));
        break;
      }
      // The stop at the item's end can also come while its last packets still wait (on loaded and idle
      // machines alike, the last 50-120 ms of an item went unheard): they are written and played out too.
      if (still_queued > 0 && still_queued <= max_tail_at_end)
        drained = r.wait_for_queue(this, static_cast<DWORD>(still_queued / 10000) + tail_write_patience_ms);
      if (drained) r.play_out();
      {
        lock_t held(&r.cs);
        // A pause for the preload answered late, after the hand-over had begun, keeps the hand-over's start.
        if (!handed_over_run) new_run();
        if (is_first() && !r.stopped) {
          r.stopped = true;
          if (r.audio_client) r.audio_client->Stop();
        }
      }
      reply(uint32_t(1));
      break;
    }
    case renderer_cmd_is_shared:
      reply(uint32_t(r.shared_in_use ? 1 : 0));
      break;
    case renderer_cmd_is_shared_volume:
      reply(uint32_t(r.shared_requested ? 1 : 0));
      break;
    case renderer_cmd_set_format:
      set_format();
      break;
    case renderer_cmd_set_audio_output:
      set_audio_output();
      break;
    case renderer_cmd_update_ch_div_params:
      update_ch_div_params();
      break;
    case renderer_cmd_get_ch_div_info:
      get_ch_div_info();
      break;
    case renderer_cmd_get_ch_div_levels: {
      double levels[8] = {};
      if (ch_div_inner_t* dsp = r.dsp_object()) {
        for (int i = 0; i < 8; ++i) levels[i] = dsp->levels[i];
        dsp->levels_reset = true;
      }
      write(levels, sizeof levels);
      break;
    }
    case renderer_cmd_get_pre_volume: {
      double gain;
      {
        lock_t held(&r.cs);
        gain = r.pre_gain;
      }
      reply(gain);
      break;
    }
    case renderer_cmd_set_pre_volume: {
      const double gain = read_value<double>();
      {
        lock_t held(&r.cs);
        r.pre_gain = gain;
      }
      reply(uint32_t(1));
      break;
    }
    case renderer_cmd_get_soft_gain: {
      double gain;
      {
        lock_t held(&r.cs);
        gain = r.soft_gain;
      }
      reply(gain);
      break;
    }
    case renderer_cmd_set_soft_gain: {
      const double gain = read_value<double>();
      {
        lock_t held(&r.cs);
        r.soft_gain = gain;
      }
      reply(uint32_t(1));
      break;
    }
    case renderer_cmd_get_device_time:
      reply(r.device_time.load());
      break;
    case renderer_cmd_set_base_time: {
      const int64_t time = read_value<int64_t>();
      if (is_first()) r.clock_time = time;
      break;
    }
    case renderer_cmd_set_start_time:
      start_time = read_value<int64_t>();
      break;
    case renderer_cmd_get_format:
      get_format();
      break;
    case renderer_cmd_set_running:
      running = static_cast<int32_t>(read_value<uint32_t>());
      break;
    default:
      break;  // 0 to 4 and above 28: nothing follows the code
  }
}

void renderer_t::wasapi_t::push_sample() {
  renderer_t& r = *owner;
  sample_ptr_t s(new sample_t);
  s->data = read_block(renderer_max_sample_bytes);
  const uint32_t m = read_value<uint32_t>();
  if (m != 0 && m != wire_media_type_bytes) throw failed_t{};
  if (m) {
    uint8_t raw[wire_media_type_bytes];
    read(raw, sizeof raw);
    s->type = read_wire_media_type(raw);
    s->has_type = true;
    s->format_block = read_block(renderer_max_format_bytes);
    s->type.format_bytes = static_cast<uint32_t>(s->format_block.size());
    // A wave format block is read as a WAVEFORMATEX later: it must hold one whole.
    if (IsEqualGUID(s->type.formattype, wire_format_wave_format_ex) && !s->format_block.empty() &&
        !is_whole_wave_format(s->format_block.data(), s->format_block.size()))
      throw failed_t{};
  }
  s->start = read_value<int64_t>();
  s->stop = read_value<int64_t>();

  ch_div_inner_t* dsp = r.dsp_object();
  int32_t rate_factor = 8, dsp_channels = 0;
  if (dsp) {
    // The DSP's output comes later by its latency; the stream times say when it is heard.
    const int64_t latency = dsp->latency();
    s->start -= latency;
    s->stop -= latency;
    rate_factor = dsp->rate_factor();
    dsp_channels = dsp->out_channels;
  }

  bool pause = false;
  if (s->stop / preload_units > preload_limit && !is_first()) {
    lock_t held(&r.cs);
    pause = !paused_for_preload && !released;
  }
  if (pause) {
    add_ref();
    pool_run([this] {
      {
        lock_t channel_lock(&cs);
        bool send = false;
        {
          lock_t held(&owner->cs);
          if (!paused_for_preload && !released) paused_for_preload = send = true;
        }
        if (send && !tell(u_pipe.get(), renderer_req_pause_graph)) owner->request_failed();
      }
      release();
    });
  }

  reply(uint32_t(1));

  lock_t held(&r.cs);
  reserve_outputs(r, s.get(), rate_factor, dsp_channels);
  queue.push_back(s.release());
  ++run_packets;
  if (r.dsp_event) ::SetEvent(r.dsp_event.get());
}

void renderer_t::wasapi_t::set_format() {
  renderer_t& r = *owner;
  const std::vector<uint8_t> block = read_block(renderer_max_format_bytes);
  if (!is_whole_wave_format(block.data(), block.size())) throw failed_t{};
  const auto* f = reinterpret_cast<const WAVEFORMATEX*>(block.data());
  if (!is_first()) {
    reply(uint32_t(1));
    return;
  }
  uint32_t accepted = 0;
  if (ch_div_inner_t* dsp = r.dsp_object()) {
    size_t count;
    {
      lock_t held(&r.cs);
      count = r.channels.size();
    }
    const bool same = same_format(dsp->in_format_copy(), f);
    if (count >= 2) {
      accepted = same;
    } else {
      if (!same) dsp->set_in_format(f);
      accepted = 1;
    }
  } else {
    lock_t held(&r.cs);
    const bool same = same_format(r.requested_format, f);
    if (r.channels.size() >= 2) {
      // The running stream's format is not changed under another player.
      accepted = same;
    } else if (same) {
      accepted = 1;
    } else {
      r.requested_format = copy_format(f);
      accepted = r.init(nullptr);
    }
  }
  reply(accepted);
}

void renderer_t::wasapi_t::set_audio_output() {
  renderer_t& r = *owner;
  const std::vector<uint8_t> block = read_block(renderer_max_record_bytes);
  player_audio_output_t record;
  // Kinds other than a plain device and a channel divider do not parse.
  if (!record.deserialize(block.data(), block.size())) {
    reply(uint32_t(0));
    return;
  }
  if (record.kind == player_audio_output_t::plain_kind) {
    reply(uint32_t(1));
    return;
  }
  if (r.dsp_object()) {
    ::SetThreadPriority(r.dsp_thread_handle.get(), THREAD_PRIORITY_TIME_CRITICAL);
    reply(uint32_t(1));
    return;
  }
  auto made = std::make_unique<ch_div_inner_t>();
  made->set_params(record.params);
  made->update_formats();
  {
    lock_t held(&r.cs);
    if (!r.dsp) {
      r.dsp = std::move(made);
      if (r.channels.size() == 1 && !same_format(r.requested_format, as_format(r.dsp->out_format))) {
        r.requested_format = r.dsp->out_format;
        r.init(nullptr);
      }
      r.start_dsp_thread();
    }
  }
  reply(uint32_t(r.dsp_thread_handle ? 1 : 0));
}

void renderer_t::wasapi_t::update_ch_div_params() {
  const std::vector<uint8_t> block = read_block(renderer_max_record_bytes);
  player_audio_output_t record;
  ch_div_inner_t* dsp = owner->dsp_object();
  const bool ok = record.deserialize(block.data(), block.size()) && record.kind == player_audio_output_t::ch_div_kind &&
                  dsp && dsp->set_params(record.params);
  reply(uint32_t(ok ? 1 : 0));
}

void renderer_t::wasapi_t::get_ch_div_info() {
  ch_div_inner_t* dsp = owner->dsp_object();
  const std::wstring text = dsp ? dsp->get_info() : std::wstring();
  const uint32_t n = static_cast<uint32_t>(text.size() + 1);
  reply(n);
  write(text.c_str(), n * sizeof(wchar_t));
}

void renderer_t::wasapi_t::get_format() {
  const wave_format_t format = owner->stream_format();
  const uint32_t n = static_cast<uint32_t>(format.size());
  reply(n);
  if (n) write(format.data(), n);
}

}  // namespace g_t
