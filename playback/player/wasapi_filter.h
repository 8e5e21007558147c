// What the playback commands ask of the WASAPI audio renderer filter: the filter in the graph and the
// requests it relays to the renderer process. The filter and its factory come with the renderer
// client; until one is installed a "Wasapi: " device finds no renderer. Main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <windows.h>
#include <dshow.h>

#include "core/settings/audio_output.h"

namespace g_t {

class session_t;

class wasapi_filter_t {
 public:
  virtual ~wasapi_filter_t() = default;

  virtual IBaseFilter* filter() = 0;
  virtual IBasicAudio* basic_audio() = 0;
  // The renderer connection's running flag: 0 while the renderer holds a preloaded player paused.
  virtual bool running() = 0;
  virtual void set_soft_volume(bool on) = 0;
  // Whether the renderer process plays the format the filter was connected with.
  virtual bool check_format() = 0;
  // Ends the service of the renderer's requests (they run and pause the graph) and waits for one in
  // progress: the session stops and releases its graph only once no request can reach it.
  virtual void end_requests() = 0;

  // Renderer requests, by their renderer command.
  virtual uint32_t set_audio_output(const player_audio_output_t& output) = 0;     // 16
  virtual uint32_t update_ch_div_params(const player_audio_output_t& output) = 0;  // 17
  virtual std::wstring ch_div_info() = 0;                                          // 18
  virtual void ch_div_levels(uint8_t (&levels)[64]) = 0;                           // 19
  virtual double pre_volume() = 0;                                                 // 20
  virtual void set_pre_volume(double gain) = 0;                                    // 21
  virtual uint32_t mute() = 0;                                                     // 7
  virtual void set_mute(uint32_t mute) = 0;                                        // 8
  virtual uint32_t shared_mode() = 0;                                              // 13
  virtual uint32_t exclusive_mode() = 0;                                           // 14
};

// Makes the WASAPI filter of `session` for `device`; null when the renderer process cannot be reached.
using wasapi_filter_factory_t = std::unique_ptr<wasapi_filter_t> (*)(session_t& session, const std::wstring& device);
void set_wasapi_filter_factory(wasapi_filter_factory_t factory);
wasapi_filter_factory_t wasapi_filter_factory();

}  // namespace g_t
