// The filters a filter profile names: found by friendly name in the device categories and added to the
// graph before it is rendered; and the graph's description for command 31. Main thread.
#include <utility>

#include "core/base/defer_list.h"
#include "core/base/trace.h"
#include "playback/player/session.h"

namespace g_t {

namespace {

// The categories searched, in this order: the first row, and in it the first moniker, whose friendly
// name matches wins.
const std::pair<GUID, const char*> table[] = {
    {{0x860BB310, 0x5D01, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}}, "video input device category"},
    {{0x083863F1, 0x70DE, 0x11D0, {0xBD, 0x40, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}}, "legacy am filter category"},
    {{0x33D9A760, 0x90C8, 0x11D0, {0xBD, 0x43, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}}, "video compressor category"},
    {{0x33D9A761, 0x90C8, 0x11D0, {0xBD, 0x43, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}}, "audio compressor category"},
    {{0x33D9A762, 0x90C8, 0x11D0, {0xBD, 0x43, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}}, "audio input device category"},
    {{0xE0F158E1, 0xCB04, 0x11D0, {0xBD, 0x4E, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}}, "audio renderer category"},
    {{0x4EFE2452, 0x168A, 0x11D1, {0xBC, 0x76, 0x00, 0xC0, 0x4F, 0xB9, 0x45, 0x3B}}, "midi renderer category"},
    {{0xCC7BFB41, 0xF175, 0x11D1, {0xA3, 0x92, 0x00, 0xE0, 0x29, 0x1F, 0x39, 0x59}}, "transmit category"},
    {{0xCC7BFB46, 0xF175, 0x11D1, {0xA3, 0x92, 0x00, 0xE0, 0x29, 0x1F, 0x39, 0x59}}, "device control category"},
    {{0xDA4E3DA0, 0xD07D, 0x11D0, {0xBD, 0x50, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}}, "active movie categories"},
    {{0x2721AE20, 0x7E70, 0x11D0, {0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}}, "dvd hw decoders category"},
    {{0x7D22E920, 0x5CA9, 0x4787, {0x8C, 0x2B, 0xA6, 0x77, 0x9B, 0xD1, 0x17, 0x81}}, "media encoder category"},
    {{0x236C9559, 0xADCE, 0x4736, {0xBF, 0x72, 0xBA, 0xB3, 0x4E, 0x39, 0x21, 0x96}}, "media multiplexer category"},
    {{0xCDA42200, 0xBD88, 0x11D0, {0xBD, 0x4E, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}}, "filter mapper2"},
    {{0x1E651CC0, 0xB199, 0x11D0, {0x82, 0x12, 0x00, 0xC0, 0x4F, 0xC3, 0x2C, 0x45}}, "memory allocator"},
    {{0xCDBD8D00, 0xC193, 0x11D0, {0xBD, 0x4E, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}}, "media property bag"},
    {{0xFCC152B7, 0xF372, 0x11D0, {0x8E, 0x00, 0x00, 0xC0, 0x4F, 0xD7, 0xC0, 0x8B}}, "dvd graph builder"},
    {{0x9B8C4620, 0x2C1A, 0x11D0, {0x84, 0x93, 0x00, 0xA0, 0x24, 0x38, 0xAD, 0x48}}, "dvd navigator"},
    {{0xF963C5CF, 0xA659, 0x4A93, {0x96, 0x38, 0xCA, 0xF3, 0xCD, 0x27, 0x7D, 0x13}}, "dvd state"},
    {{0xCC58E280, 0x8AA1, 0x11D1, {0xB3, 0xF1, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}}, "smart tee"},
    {{0xFB056BA0, 0x2502, 0x45B9, {0x8C, 0x2B, 0x2B, 0x86, 0xDE, 0x84, 0xAD, 0x29}}, "dtv cc filter"},
    {{0x2F7EE4B6, 0x6FF5, 0x4EB4, {0xB2, 0x4A, 0x2B, 0xFC, 0x41, 0x11, 0x71, 0x71}}, "captions filter"},
    {{0x9F22CFEA, 0xCE07, 0x41AB, {0x8B, 0xA0, 0xC7, 0x36, 0x4A, 0xF9, 0x0A, 0xF9}}, "subtitles filter"},
    {{0x8670C736, 0xF614, 0x427B, {0x8A, 0xDA, 0xBB, 0xAD, 0xC5, 0x87, 0x19, 0x4B}}, "direct show plugin control"},
};

// The moniker's "FriendlyName", or an empty text.
std::wstring friendly_name(IMoniker* moniker) {
  com_ptr_t<IPropertyBag> bag;
  if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.put_void()))) return {};
  // The variant is initialised before its clean-up is registered, and both come before Read, so
  // the returns below clear it in whatever state Read left it. The returned text is copied out of
  // the BSTR before the clean-up frees that string.
  VARIANT v;
  ::VariantInit(&v);
  defer_list_t cleanup;
  cleanup.add([&v] { ::VariantClear(&v); });
  if (FAILED(bag->Read(L"FriendlyName", &v, nullptr)) || v.vt != VT_BSTR || !v.bstrVal) return {};
  return v.bstrVal;
}

}  // namespace

// Works in two passes: the first walks the categories and notes a moniker for each wanted name,
// the second binds the monikers and adds the filters. They therefore join the graph in the order
// of ds_filters, not in the order the system lists them. set_path calls this before Render,
// because the graph builder tries filters already in the graph when it connects pins.
void session_t::add_ds_filters() {
  TRACE_ENTER();
  // Without wanted names the device enumerator is not created and no category is walked.
  if (ds_filters.empty()) return;
  ICreateDevEnum* dev_enum = nullptr;
  TRACE(SUCCEEDED ( ::CoCreateInstance( CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, (void **)&dev_enum ) ));
  com_ptr_t<ICreateDevEnum> dev_enum_holder;
  dev_enum_holder.attach(dev_enum);
  for (size_t i = 0; i < sizeof table / sizeof table[0]; ++i) {
    IEnumMoniker* enum_moniker = nullptr;
    TRACE(SUCCEEDED ( dev_enum->CreateClassEnumerator( table[ i ].first, &enum_moniker, 0 ) ));
    com_ptr_t<IEnumMoniker> enum_holder;
    enum_holder.attach(enum_moniker);
    // For an empty category the call returns S_FALSE, which passes SUCCEEDED, and leaves the
    // pointer null; only the pointer tells the two cases apart.
    if (!enum_moniker) continue;  // an empty category
    for (;;) {
      com_ptr_t<IMoniker> moniker;
      if (enum_moniker->Next(1, moniker.put(), nullptr) != S_OK) break;
      const std::wstring name = friendly_name(moniker.get());
      // The loop does not stop at a match, so two entries with the same name both take this
      // moniker and are bound separately below. An entry that has a moniker keeps it: a name found
      // in the second and the fourth row stays with the second.
      for (ds_filter_entry_t& entry : ds_filters)
        if (!entry.moniker && ::CompareStringOrdinal(entry.name.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL)
          entry.moniker = moniker;
    }
  }
  // A name that was not found, or a filter that will not bind, is passed over, and the build goes
  // on without it.
  for (ds_filter_entry_t& entry : ds_filters) {
    if (!entry.moniker) continue;
    com_ptr_t<IBaseFilter> filter;
    if (SUCCEEDED(entry.moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.put_void())))
      graph->AddFilter(filter.get(), entry.name.c_str());
  }
}

// Numbers the pins of all filters first and looks up their peers afterwards, since a pin may be
// connected to a filter enumerated later. With filter A having one output (id 0) and B one input
// (id 1) and an unconnected output (id 2), A's output becomes {0, 1}, B's input {1, 0} and B's
// output {2, player_no_peer}.
bool session_t::describe_graph(player_graph_t* out) {
  // Cleared before the checks, so a failure leaves an empty description and not the previous one.
  out->clear();
  com_ptr_t<IEnumFilters> filters;
  if (!graph || FAILED(graph->EnumFilters(filters.put())) || !filters) return false;
  struct pin_ref_t {
    com_ptr_t<IPin> pin;
    uint32_t id;
  };
  std::vector<pin_ref_t> all;
  struct filter_pins_t {
    std::vector<size_t> inputs, outputs;  // positions in `all`
  };
  // Runs parallel to `out`: layout[f] belongs to (*out)[f]. Each filter adds one element to both,
  // even when its name or pins cannot be read.
  std::vector<filter_pins_t> layout;
  for (;;) {
    com_ptr_t<IBaseFilter> filter;
    if (filters->Next(1, filter.put(), nullptr) != S_OK) break;
    player_graph_filter_t described;
    FILTER_INFO info = {};
    if (SUCCEEDED(filter->QueryFilterInfo(&info))) {
      // QueryFilterInfo adds a reference to the graph it returns; without this Release the graph
      // would outlive the session.
      if (info.pGraph) info.pGraph->Release();
      described.name.assign(info.achName, wcsnlen(info.achName, sizeof info.achName / sizeof info.achName[0]));
    }
    filter_pins_t pins_of;
    com_ptr_t<IEnumPins> pins;
    if (SUCCEEDED(filter->EnumPins(pins.put())) && pins) {
      for (;;) {
        com_ptr_t<IPin> pin;
        if (pins->Next(1, pin.put(), nullptr) != S_OK) break;
        // A pin that does not tell its direction keeps this value and is listed as an input.
        PIN_DIRECTION direction = PINDIR_INPUT;
        pin->QueryDirection(&direction);
        (direction == PINDIR_INPUT ? pins_of.inputs : pins_of.outputs).push_back(all.size());
        // The id is the size before the insertion, so it equals the pin's position in `all`. The
        // stored pointer keeps the pin alive until the peers have been compared.
        all.push_back({pin, static_cast<uint32_t>(all.size())});
      }
    }
    out->push_back(std::move(described));
    layout.push_back(std::move(pins_of));
  }
  // Finds the peer by comparing interface pointers. An unconnected pin, or a peer that was not
  // enumerated, gives player_no_peer.
  auto peer_id = [&all](IPin* pin) {
    com_ptr_t<IPin> peer;
    if (FAILED(pin->ConnectedTo(peer.put())) || !peer) return player_no_peer;
    for (const pin_ref_t& p : all)
      if (p.pin.get() == peer.get()) return p.id;
    return player_no_peer;
  };
  for (size_t f = 0; f < out->size(); ++f) {
    for (size_t at : layout[f].inputs) (*out)[f].inputs.push_back({all[at].id, peer_id(all[at].pin.get())});
    for (size_t at : layout[f].outputs) (*out)[f].outputs.push_back({all[at].id, peer_id(all[at].pin.get())});
  }
  return true;
}

}  // namespace g_t
