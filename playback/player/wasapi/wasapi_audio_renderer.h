// The audio renderer of a "Wasapi: " or "Wasapi-E: " output: a filter that forwards every sample to the
// WASAPI renderer process of the video window and whose reference clock is that process's device clock,
// and its connection to the renderer (the four pipes, the command framing and the two pumps that answer the
// renderer's requests). Samples arrive on the graph's streaming thread; state changes, volume and the
// relayed player commands on the main thread; the clock is read from any thread; the pumps run on their own.
#pragma once
#include <windows.h>
#include <dshow.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/com_ptr.h"
#include "core/base/handles.h"
#include "core/settings/audio_output.h"
#include "dsp/object/wave_format.h"
#include "playback/dshow/base_renderer.h"
#include "playback/player/wasapi/advise_clock.h"

namespace g_t {

class session_t;

// {7CD62E67-7159-4268-B631-AE1362645C77}
constexpr CLSID CLSID_wasapi_audio_renderer = {
    0x7cd62e67, 0x7159, 0x4268, {0xb6, 0x31, 0xae, 0x13, 0x62, 0x64, 0x5c, 0x77}};

class wasapi_audio_renderer_t : public CBaseRenderer, public IBasicAudio, public IReferenceClock {
 public:
  // One channel of the renderer process, as this process holds it.
  class renderer_t {
   public:
    // Finds or starts the renderer of the video window, claims it, opens a channel on the endpoint the
    // device name gives and connects the four pipes; `ok` is false when the name has no WASAPI prefix or
    // a pipe's client is not the renderer process.
    renderer_t(wasapi_audio_renderer_t* owner, const std::wstring& device, bool* ok);
    // Closes the pipes and handles; the renderer process keeps running.
    ~renderer_t();
    renderer_t(const renderer_t&) = delete;
    renderer_t& operator=(const renderer_t&) = delete;

    // The index the renderer opens for an endpoint's friendly name (0 when none has it).
    static int get_dev_idx(const wchar_t* name);
    // Ends the two pumps and waits for them (see wasapi_filter_t::end_requests).
    void end_requests();

    // Renderer commands, each one locked exchange on the d pipe.
    uint32_t set_audio_output(const player_audio_output_t& output);     // 16
    uint32_t update_ch_div_params(const player_audio_output_t& output);  // 17
    std::wstring get_ch_div_info();                                      // 18
    void levels();                                                       // 19, into level_values
    void flush();                                                        // 6
    void start();                                                        // 11
    void stop();                                                         // 12
    void end_of_stream();                                                // 29
    uint32_t get_mute();                                                 // 7
    void set_mute(uint32_t mute);                                        // 8
    float get_volume();                                                  // 9
    void set_volume(float level);                                        // 10
    void set_soft_gain(double level);                                    // 23
    double get_pre_volume();                                             // 20
    void set_pre_volume(double gain);                                    // 21
    uint32_t is_shared();                                                // 13
    uint32_t is_shared_volume();                                         // 14
    wave_format_t get_format();                                          // 27
    uint32_t push_sample(IMediaSample* sample);                          // 5
    uint32_t set_format(const WAVEFORMATEX* format);                     // 15
    int64_t get_device_time();                                           // 24, then 26 and 28

    int32_t running() const { return running_.load(); }
    // The stream start that the next Run takes in place of the graph's, once; 0 when none was set.
    int64_t take_run_start() { return run_start_.exchange(0); }

    uint8_t level_values[64] = {};

   private:
    // One exchange: the connection lock, the renderer mutex, `body` on the d pipe. A short transfer ends
    // the process; afterwards every exchange returns at once and `body`'s defaults stand.
    template <class body_t>
    void exchange(body_t body);
    // A command without fields and its u32 answer.
    uint32_t ask_u32(uint32_t code);
    void broken();
    bool start_renderer();
    // Makes the channel's four pipes as their first instances; false when a name is taken.
    bool connect_pipes(int32_t id);
    bool pipe_from_renderer(HANDLE pipe);
    static DWORD WINAPI u_pump_main(void* self);
    static DWORD WINAPI u_gt_pump_main(void* self);
    void pump(HANDLE pipe, bool is_gt);
    // One request of the renderer; false when its answer could not be written.
    bool answer(HANDLE pipe, bool is_gt, uint32_t request);
    bool answer_start_time(HANDLE pipe);
    void run_handed_over(session_t& s);

    file_handle_t u_pipe_, d_pipe_, d_pipe_gt_, u_pipe_gt_;
    handle_t u_pump_, u_gt_pump_;
    wasapi_audio_renderer_t* owner_;
    CRITICAL_SECTION cs_;
    handle_t mutex_;
    std::atomic<int32_t> running_{1};
    std::atomic<int64_t> run_start_{0};
    DWORD process_id_ = 0;
    std::atomic<bool> broken_{false}, closing_{false};
  };

  // The filter and its connection for `device`; null when the connection could not be made.
  static com_ptr_t<wasapi_audio_renderer_t> create(session_t* session, const std::wstring& device);
  ~wasapi_audio_renderer_t() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override { return CBaseRenderer::QueryInterface(riid, out); }
  ULONG STDMETHODCALLTYPE AddRef() override { return CBaseRenderer::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return CBaseRenderer::Release(); }

  // The renderer base's decisions.
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* mt) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  bool ScheduleSample(IMediaSample* sample) override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT EndOfStream() override;
  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;
  HRESULT STDMETHODCALLTYPE Pause() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  // Leaving the graph drops the reference clock, which may be this filter itself.
  HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;

  // IDispatch: no type information.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* arg_error) override;
  // IBasicAudio: the volume goes to the renderer's soft gain, or to its stream or endpoint volume.
  HRESULT STDMETHODCALLTYPE put_Volume(long volume) override;
  HRESULT STDMETHODCALLTYPE get_Volume(long* volume) override;
  HRESULT STDMETHODCALLTYPE put_Balance(long balance) override;
  HRESULT STDMETHODCALLTYPE get_Balance(long* balance) override;

  // IReferenceClock: the renderer's device time.
  HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME* time) override;
  HRESULT STDMETHODCALLTYPE AdviseTime(REFERENCE_TIME base, REFERENCE_TIME stream, HEVENT event,
                                       DWORD_PTR* cookie) override;
  HRESULT STDMETHODCALLTYPE AdvisePeriodic(REFERENCE_TIME start, REFERENCE_TIME period, HSEMAPHORE semaphore,
                                           DWORD_PTR* cookie) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD_PTR cookie) override;

  session_t* session() const { return session_; }
  renderer_t& connection() { return *renderer_; }
  void set_soft_volume(bool on) { soft_volume_ = on; }
  // Whether the renderer process plays the format the input was connected with.
  bool check_format();
  // Clock reads since the filter was made (for the benchmark).
  uint64_t clock_reads() const { return clock_reads_.load(); }

 protected:
  HRESULT query_interface(REFIID riid, void** out) override;

 private:
  explicit wasapi_audio_renderer_t(session_t* session);

  session_t* const session_;
  std::unique_ptr<renderer_t> renderer_;
  std::unique_ptr<advise_clock_t> advise_;
  CRITICAL_SECTION advise_create_lock_;
  std::atomic<long> volume_{0};
  std::atomic<bool> soft_volume_{true};
  wave_format_t connected_format_;
  std::atomic<uint64_t> clock_reads_{0};
};

// Installs the maker of WASAPI filters into the playback process's sessions.
void install_wasapi_audio_renderer();

}  // namespace g_t
