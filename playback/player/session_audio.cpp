// A session's audio output: finding the default audio renderer, replacing it by the chosen device
// (behind the "ch_div" filter for a channel-divider output), and the output's volume. Main thread.
#include "core/base/cs.h"
#include "core/base/defer_list.h"
#include "core/base/trace.h"
#include "playback/player/session.h"

namespace g_t {

namespace {

constexpr wchar_t wasapi_prefix[] = L"Wasapi: ";
constexpr wchar_t wasapi_e_prefix[] = L"Wasapi-E: ";

bool starts_with_no_case(const std::wstring& text, const wchar_t* prefix) {
  const int n = static_cast<int>(wcslen(prefix));
  return text.size() >= size_t(n) && ::CompareStringOrdinal(text.c_str(), n, prefix, n, TRUE) == CSTR_EQUAL;
}

com_ptr_t<IPin> first_input_pin(IBaseFilter* filter) {
  com_ptr_t<IEnumPins> pins;
  if (!filter || FAILED(filter->EnumPins(pins.put()))) return {};
  for (;;) {
    com_ptr_t<IPin> pin;
    if (pins->Next(1, pin.put(), nullptr) != S_OK) return {};
    PIN_DIRECTION direction;
    if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_INPUT) return pin;
  }
}

com_ptr_t<IPin> output_pin(IBaseFilter* filter) {
  com_ptr_t<IEnumPins> pins;
  if (!filter || FAILED(filter->EnumPins(pins.put()))) return {};
  for (;;) {
    com_ptr_t<IPin> pin;
    if (pins->Next(1, pin.put(), nullptr) != S_OK) return {};
    PIN_DIRECTION direction;
    if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT) return pin;
  }
}

// The DirectShow audio renderer whose friendly name is exactly `name`.
com_ptr_t<IBaseFilter> directshow_renderer(const std::wstring& name) {
  TRACE_ENTER();
  ICreateDevEnum* dev_enum = nullptr;
  TRACE(SUCCEEDED ( ::CoCreateInstance( CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, (void **)&dev_enum ) ));
  com_ptr_t<ICreateDevEnum> dev_enum_holder;
  dev_enum_holder.attach(dev_enum);
  IEnumMoniker* em = nullptr;
  TRACE(SUCCEEDED ( dev_enum->CreateClassEnumerator( CLSID_AudioRendererCategory, &em, 0 ) ));
  com_ptr_t<IEnumMoniker> em_holder;
  em_holder.attach(em);
  if (!em) return {};  // an empty category gives no enumerator
  for (;;) {
    com_ptr_t<IMoniker> moniker;
    if (em->Next(1, moniker.put(), nullptr) != S_OK) return {};
    com_ptr_t<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.put_void()))) continue;
    VARIANT friendly;
    ::VariantInit(&friendly);
    defer_list_t cleanup;
    cleanup.add([&friendly] { ::VariantClear(&friendly); });
    if (FAILED(bag->Read(L"FriendlyName", &friendly, nullptr)) || friendly.vt != VT_BSTR || !friendly.bstrVal ||
        name != friendly.bstrVal)
      continue;
    com_ptr_t<IBaseFilter> filter;
    if (SUCCEEDED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.put_void()))) return filter;
    return {};
  }
}

}  // namespace

HRESULT audio_path_t::add_to_graph(IFilterGraph* graph) {
  if (!ch_div) return graph->AddFilter(renderer.get(), name.c_str());
  const std::wstring device = ch_div->dsp().current_params().output;
  HRESULT hr = graph->AddFilter(renderer.get(), device.c_str());
  if (SUCCEEDED(hr)) hr = graph->AddFilter(ch_div.get(), name.c_str());
  return hr;
}

HRESULT audio_path_t::connect(IFilterGraph* graph, IPin* upstream) {
  com_ptr_t<IPin> renderer_in = first_input_pin(renderer.get());
  if (!renderer_in) return E_FAIL;
  if (!ch_div) return graph->ConnectDirect(upstream, renderer_in.get(), nullptr);
  com_ptr_t<IPin> divider_in = first_input_pin(ch_div.get()), divider_out = output_pin(ch_div.get());
  HRESULT hr = graph->ConnectDirect(upstream, divider_in.get(), nullptr);
  if (SUCCEEDED(hr)) hr = graph->ConnectDirect(divider_out.get(), renderer_in.get(), nullptr);
  return hr;
}

void audio_path_t::disconnect(IFilterGraph* graph, IPin* upstream) {
  if (upstream) graph->Disconnect(upstream);
  if (ch_div) {
    if (com_ptr_t<IPin> renderer_in = first_input_pin(renderer.get())) graph->Disconnect(renderer_in.get());
  }
}

void audio_path_t::remove_from_graph(IFilterGraph* graph) {
  if (renderer) graph->RemoveFilter(renderer.get());
  if (ch_div) graph->RemoveFilter(ch_div.get());
}

com_ptr_t<IPin> session_t::find_audio_renderer(com_ptr_t<IBaseFilter>* renderer) {
  com_ptr_t<IEnumFilters> filters;
  if (!graph || FAILED(graph->EnumFilters(filters.put()))) return {};
  for (;;) {
    com_ptr_t<IBaseFilter> filter;
    if (filters->Next(1, filter.put(), nullptr) != S_OK) return {};
    if (output_pin(filter.get())) continue;
    com_ptr_t<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.put()))) continue;
    for (;;) {
      com_ptr_t<IPin> pin;
      if (pins->Next(1, pin.put(), nullptr) != S_OK) break;
      AM_MEDIA_TYPE mt = {};
      if (FAILED(pin->ConnectionMediaType(&mt))) continue;
      const bool wave = mt.formattype == FORMAT_WaveFormatEx;
      free_media_type(mt);
      if (!wave) continue;
      com_ptr_t<IPin> upstream;
      if (FAILED(pin->ConnectedTo(upstream.put()))) continue;
      *renderer = filter;
      return upstream;
    }
  }
}

com_ptr_t<IBaseFilter> session_t::renderer_by_name(const std::wstring& device) {
  if (!starts_with_no_case(device, wasapi_prefix) && !starts_with_no_case(device, wasapi_e_prefix))
    return directshow_renderer(device);
  wasapi_filter_factory_t factory = wasapi_filter_factory();
  std::unique_ptr<wasapi_filter_t> made = factory ? factory(*this, device) : nullptr;
  if (!made) return {};
  wasapi_filter = std::move(made);
  return wasapi_filter->filter();
}

bool session_t::set_audio_output(const player_audio_output_t* output) {
  if (!output) return true;
  lock_t changing(&graph_change_lock);
  com_ptr_t<IBaseFilter> default_renderer;
  audio_pin = find_audio_renderer(&default_renderer);
  if (!audio_pin) return true;  // an item without sound
  if (default_renderer) {
    graph->Disconnect(audio_pin.get());
    graph->RemoveFilter(default_renderer.get());
  }

  auto path = std::make_unique<audio_path_t>();
  path->name = output->name;
  if (output->kind == player_audio_output_t::plain_kind) {
    path->renderer = renderer_by_name(output->name);
    if (!path->renderer) return false;
  } else {
    path->renderer = renderer_by_name(output->params.output);
    if (!path->renderer) return false;
    if (wasapi_filter) {
      path->in_renderer = true;
      wasapi_filter->set_audio_output(*output);
    } else {
      path->ch_div = ch_div_t::create();
      path->ch_div->dsp().set_params(output->params);
    }
  }
  IFilterGraph* filter_graph = graph.get();
  path->add_to_graph(filter_graph);
  if (FAILED(path->connect(filter_graph, audio_pin.get()))) {
    path->disconnect(filter_graph, audio_pin.get());
    path->remove_from_graph(filter_graph);
    return false;
  }
  audio_path = std::move(path);
  if (wasapi_filter) {
    if (!wasapi_filter->check_format()) return false;
    wasapi_filter->set_soft_volume(!(output->is_exclusive() && !output->is_soft_volume));
  }
  // Exclusive outputs without soft volume get their volume once their stream runs (command 12).
  if (!(output->is_exclusive() && !output->is_soft_volume)) apply_volume(*output);
  return true;
}

void session_t::apply_volume(const player_audio_output_t& output) {
  const long volume = output.mute && !output.is_soft_volume ? -10000 : output.volume;
  if (basic_audio) basic_audio->put_Volume(volume);
  if (wasapi_filter && wasapi_filter->basic_audio()) wasapi_filter->basic_audio()->put_Volume(volume);
}

}  // namespace g_t
