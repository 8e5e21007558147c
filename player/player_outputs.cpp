// The player's audio-output list: built from the system's DirectShow renderers, its WASAPI endpoints
// and the channel-divider profiles, carried over by name; the choice of an output, restarting a
// running item with it, and changed records passed to the running process. UI thread; the list of a
// preload on its worker thread.
#include <windows.h>
#include <dshow.h>
#include <mmdeviceapi.h>
#include <propsys.h>

#include "core/async/a_sync.h"
#include "core/base/com_ptr.h"
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/settings/config_params.h"
#include "player/player_view.h"
#include "player/player_window.h"
#include "player/process.h"

namespace g_t {

namespace {

// Collects the audio outputs from three sources into one list and moves playback to the chosen
// one. build_outputs serves both the view and a preload: init_audio_outputs puts the result into
// the view and refreshes the menus, while the preload version fills the preload's own list.
// set_audio_output_async changes outputs by starting a new process at the old position and ending
// the old one. The update methods hand a changed record to the running process and fall back on
// that switch if it is refused. Outputs are matched by name across rebuilds; their place in the
// list is only good until the next one.
constexpr PROPERTYKEY friendly_name_key = {{0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};

bool same_name(const std::wstring& a, const std::wstring& b) { return ::lstrcmpiW(a.c_str(), b.c_str()) == 0; }

bool contains_no_case(const std::wstring& text, const wchar_t* part) {
  std::wstring t = text, p = part;
  ::CharLowerBuffW(t.data(), static_cast<DWORD>(t.size()));
  ::CharLowerBuffW(p.data(), static_cast<DWORD>(p.size()));
  return t.find(p) != std::wstring::npos;
}

// The pointer belongs to the list and is valid only while that entry stays in it.
const player_audio_output_t* find_named(const player_view_t::outputs_t& list, const std::wstring& name) {
  for (const auto& o : list)
    if (same_name(o->name, name)) return o.get();
  return nullptr;
}

// The name is the key, so a second device with the same name is left out; find_named could never
// reach it.
void add_device(player_view_t::outputs_t* out, const std::wstring& name) {
  if (find_named(*out, name)) return;
  out->push_back(std::make_unique<player_audio_output_t>(name.c_str()));
}

void add_renderers(ICreateDevEnum* dev_enum, player_view_t::outputs_t* out) {
  TRACE_ENTER();
  IEnumMoniker* em = nullptr;
  // An empty category gives S_FALSE, which passes SUCCEEDED, hence the separate null test below.
  TRACE(SUCCEEDED ( dev_enum->CreateClassEnumerator( CLSID_AudioRendererCategory, &em, 0 ) ));
  com_ptr_t<IEnumMoniker> holder;
  holder.attach(em);
  if (!em) return;  // an empty category gives no enumerator
  for (;;) {
    com_ptr_t<IMoniker> moniker;
    if (em->Next(1, moniker.put(), nullptr) != S_OK) return;
    com_ptr_t<IPropertyBag> bag;
    // A device that cannot be read is skipped, so the rest are still listed.
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.put_void()))) continue;
    VARIANT friendly;
    ::VariantInit(&friendly);
    if (SUCCEEDED(bag->Read(L"FriendlyName", &friendly, nullptr)) &&
        SUCCEEDED(::VariantChangeType(&friendly, &friendly, 0, VT_BSTR)) && friendly.bstrVal) {
      std::wstring name = friendly.bstrVal;
      // The category also lists renderers of other kinds, such as WaveOut; only DirectSound ones
      // are taken here.
      if (contains_no_case(name, L"DirectSound")) add_device(out, name);
    }
    ::VariantClear(&friendly);
  }
}

void add_endpoints(player_view_t::outputs_t* out) {
  TRACE_ENTER();
  com_ptr_t<IMMDeviceEnumerator> de;
  TRACE(SUCCEEDED ( ::CoCreateInstance( __uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IMMDeviceEnumerator), de.put_void() ) ));
  com_ptr_t<IMMDeviceCollection> dc;
  // Only active endpoints are asked for, so disabled or unplugged devices get no entry.
  TRACE(SUCCEEDED ( de->EnumAudioEndpoints( eRender, DEVICE_STATE_ACTIVE, dc.put() ) ));
  UINT count = 0;
  if (FAILED(dc->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i) {
    com_ptr_t<IMMDevice> endpoint;
    if (FAILED(dc->Item(i, endpoint.put()))) continue;
    com_ptr_t<IPropertyStore> store;
    if (FAILED(endpoint->OpenPropertyStore(STGM_READ, store.put()))) continue;
    PROPVARIANT v;
    ::PropVariantInit(&v);
    if (SUCCEEDED(store->GetValue(friendly_name_key, &v)) && v.vt == VT_LPWSTR && v.pwszVal) {
      // One endpoint gives two outputs: "Speakers" becomes "Wasapi: Speakers" and "Wasapi-E:
      // Speakers". update_ao_menu sorts by these exact prefixes, so both places must change
      // together.
      add_device(out, std::wstring(L"Wasapi: ") + v.pwszVal);
      add_device(out, std::wstring(L"Wasapi-E: ") + v.pwszVal);
    }
    ::PropVariantClear(&v);
  }
}

}  // namespace

void player_view_t::build_outputs(ICreateDevEnum* dev_enum, const outputs_t* previous, bool take_pre_volume,
                                  outputs_t* out) {
  out->clear();
  com_ptr_t<ICreateDevEnum> own;
  // A preload passes null from its worker thread and gets an enumerator of its own, which `own`
  // keeps alive until the return.
  if (!dev_enum) {
    TRACE_ENTER();
    TRACE(SUCCEEDED ( ::CoCreateInstance( CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, own.put_void() ) ));
    dev_enum = own.get();
  }
  add_renderers(dev_enum, out);
  add_endpoints(out);
  config_params_t* c = config_params_t::inst();
  std::wstring chosen;
  c->with_lock([&](const config_params_t& s) {
    for (const auto& p : s.ch_div_params) {
      auto o = std::make_unique<player_audio_output_t>(p->name.c_str());
      o->kind = player_audio_output_t::ch_div_kind;
      // The profile is copied under the lock, so the record does not point into the settings.
      o->params = *p;
      out->push_back(std::move(o));
    }
    chosen = s.player_audio_output;
  });
  // An empty previous list counts as none: choice and values then come from the settings.
  const bool from_nothing = !previous || previous->empty();
  for (auto& o : *out) {
    if (!from_nothing) {
      // A known name keeps its values. A device that is new since the last list starts unselected,
      // unmuted and at volume 0, without a look at the settings.
      const player_audio_output_t* before = find_named(*previous, o->name);
      o->selected = before && before->selected;
      o->volume = before ? before->volume : 0;
      o->mute = before ? before->mute : 0;
      o->is_soft_volume = before ? before->is_soft_volume : 0;
      if (take_pre_volume) o->pre_volume = before ? before->pre_volume : 0;
    } else {
      o->selected = same_name(o->name, chosen);
      c->with_lock([&](const config_params_t& s) {
        o->volume = s.get_volume(o->name.c_str());
        o->mute = s.get_mute(o->name.c_str()) ? 1 : 0;
        o->is_soft_volume = s.get_is_soft_volume(o->name.c_str()) ? 1 : 0;
        if (take_pre_volume) o->pre_volume = s.get_pre_volume(o->name.c_str());
      });
    }
  }
  // If the selected device has vanished, the first entry takes over, so a list that is not empty
  // has a selection.
  bool any = false;
  for (auto& o : *out) any = any || o->selected;
  if (!any && !out->empty()) (*out)[0]->selected = true;
}

bool player_view_t::init_audio_outputs(process_t* p) {
  outputs_t previous = std::move(outputs);
  outputs_t fresh;
  build_outputs(dev_enum, &previous, true, &fresh);
  {
    // The lock covers only the move; the slow device queries ran before it.
    lock_t l(lock);
    outputs = std::move(fresh);
  }
  previous.clear();
  bool accepted = false;
  if (p) {
    for (const auto& o : outputs)
      if (o->selected) {
        accepted = p->set_audio_output(o.get());
        break;
      }
  }
  pw->update_ao_menu();
  pw->update_ui();
  audio_outputs_done = true;
  return accepted;
}

bool player_view_t::init_audio_outputs_preload(preload_t* preload) {
  // Values carry over from the preload's own view_outputs, and the view's list is not touched.
  // With take_pre_volume false, pre_volume keeps what the constructor gave it.
  build_outputs(nullptr, &preload->view_outputs, false, &preload->outputs);
  for (const auto& o : preload->outputs)
    if (o->selected) return preload->process->set_audio_output(o.get());
  return false;
}

void player_view_t::set_audio_output_async(int index) {
  if (index < 0 || index >= static_cast<int>(outputs.size())) return;
  // Preloads were given the output selected until now, so they do not fit the new one.
  release_preloads();
  ::KillTimer(handle.get(), poll_timer);
  process_t* old = process;  // the view holds none during the switch
  process = nullptr;
  std::vector<bool> saved;
  for (auto& o : outputs) {
    saved.push_back(o->selected);
    o->selected = false;
  }
  outputs[index]->selected = true;
  // Copied because the list may be rebuilt during the waits below, after which index could mean
  // another output.
  const std::wstring chosen = outputs[index]->name;
  if (old) {
    process_ref_t held(old);  // the reference taken out of the view
    const unsigned position = old->position;
    const long state = old->state;
    try {
      // The new process is started before the old one is ended, so a cancellation during the start
      // still leaves the old one to go back to.
      process_ref_t fresh(start_restart(position));
      cancel_other_a_sync(0x21, 0);
      a_wait([old] { old->terminate(); });
      a_wait([this] { kill_stale_renderer(); });
      // The view takes over the new process's reference here; `held` drops the old one at the end
      // of the block.
      set_current_process(fresh.release());
      finish_restart(process, state);
    } catch (const cancel_t&) {
      // The old process comes back (told to end when the cancellation came late: the poll stops it).
      set_current_process(held.release());
      // Flags are put back by place, which is only possible while the list has its former length.
      if (saved.size() == outputs.size())
        for (size_t i = 0; i < outputs.size(); ++i) outputs[i]->selected = saved[i];
      pw->update_ao_menu();
      ::SetTimer(handle.get(), poll_timer, 200, nullptr);
      // Passing the cancellation on also skips the code below, so the settings keep the earlier
      // output name.
      throw;
    }
  }
  config_params_t* c = config_params_t::inst();
  c->with_lock([&](config_params_t& s) {
    if (s.player_audio_output_take_over) s.player_audio_output = chosen;
  });
  pw->update_source_menu();
  pw->update_ao_menu();
  pw->update_ds_filter_menu();
  pw->update_ui();
}

void player_view_t::update_audio_output(const player_audio_output_t* output) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i]->name != output->name) continue;
    player_audio_output_t kept = *outputs[i];
    try {
      // The whole record is overwritten, but the selection belongs to the view, so the entry's own
      // flag is put back afterwards.
      const bool selected = outputs[i]->selected;
      *outputs[i] = *output;
      outputs[i]->selected = selected;
      if (selected && process && !process->update_audio_output(outputs[i].get())) {
        player_window_t* window = pw;
        const int index = static_cast<int>(i);
        // The switch waits, which this method does not do, so it runs as an operation of its own
        // and looks up the view when it starts.
        a_sync(1, false) << [window, index] { window->view->set_audio_output_async(index); };
      }
    } catch (...) {
      *outputs[i] = kept;
      throw;
    }
    return;
  }
}

void player_view_t::update_audio_output_async(const player_audio_output_t* output) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i]->name != output->name) continue;
    player_audio_output_t kept = *outputs[i];
    try {
      const bool selected = outputs[i]->selected;
      *outputs[i] = *output;
      outputs[i]->selected = selected;
      if (selected && process) {
        // The process gets a copy, because the list may be rebuilt while the call waits.
        player_audio_output_t record = *outputs[i];
        if (!process->update_audio_output_async(&record)) set_audio_output_async(static_cast<int>(i));
      }
    } catch (...) {
      // After a wait, place i may hold another output or none, so the old record is put back by
      // name.
      for (auto& o : outputs)
        if (o->name == kept.name) *o = kept;
      throw;
    }
    return;
  }
}

namespace {

// The selected channel-divider entries of `params`'s profile, as records carrying it.
std::vector<player_audio_output_t> with_profile(const player_view_t::outputs_t& outputs, const ch_div_params_t* params) {
  // Copies rather than pointers, as the callers overwrite the list's entries while they go through
  // the result. Only the profile is replaced; volume and mute come from the entry.
  std::vector<player_audio_output_t> out;
  for (const auto& o : outputs)
    if (o->selected && o->kind == player_audio_output_t::ch_div_kind && same_name(o->params.name, params->name)) {
      player_audio_output_t copy = *o;
      copy.params = *params;
      out.push_back(std::move(copy));
    }
  return out;
}

}  // namespace

void player_view_t::update_ch_div_params(const ch_div_params_t* params) {
  // Unselected outputs of the profile are not changed here; they get its new values when
  // build_outputs next copies the profiles from the settings.
  for (const player_audio_output_t& o : with_profile(outputs, params)) update_audio_output(&o);
}

void player_view_t::update_ch_div_params_async(const ch_div_params_t* params) {
  for (const player_audio_output_t& o : with_profile(outputs, params)) update_audio_output_async(&o);
}

}  // namespace g_t
