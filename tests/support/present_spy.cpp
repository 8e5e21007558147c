// The wrappers put into the DXGI factory's and swap chains' method tables; UI thread of the test.
#include "tests/support/present_spy.h"

#include <dxgi1_2.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/import_guard.h"
#include "ui/device/dx11.h"

namespace g_t::test {

namespace {

// Indices in the method tables: IUnknown (3), IDXGIObject (4), then IDXGIFactory's EnumAdapters,
// MakeWindowAssociation, GetWindowAssociation, CreateSwapChain; IDXGIDeviceSubObject's GetDevice, then
// IDXGISwapChain's Present, GetBuffer, SetFullscreenState, GetFullscreenState, GetDesc, ResizeBuffers.
constexpr int make_window_association_slot = 8, create_swap_chain_slot = 10;
constexpr int present_slot = 8, resize_buffers_slot = 13;

using make_window_association_fn = HRESULT(STDMETHODCALLTYPE*)(IDXGIFactory*, HWND, UINT);
using create_swap_chain_fn = HRESULT(STDMETHODCALLTYPE*)(IDXGIFactory*, IUnknown*, DXGI_SWAP_CHAIN_DESC*,
                                                         IDXGISwapChain**);
using present_fn = HRESULT(STDMETHODCALLTYPE*)(IDXGISwapChain*, UINT, UINT);
using resize_buffers_fn = HRESULT(STDMETHODCALLTYPE*)(IDXGISwapChain*, UINT, UINT, UINT, DXGI_FORMAT, UINT);

make_window_association_fn real_make_window_association;
create_swap_chain_fn real_create_swap_chain;
present_fn real_present;
resize_buffers_fn real_resize_buffers;

bool recording = false;
std::vector<present_call_t> recorded;

void record(const char* call, HWND window, UINT flags, HRESULT result) {
  if (recording) recorded.push_back({call, window, flags, result});
}

HWND window_of(IDXGISwapChain* swap_chain) {
  DXGI_SWAP_CHAIN_DESC desc = {};
  swap_chain->GetDesc(&desc);
  return desc.OutputWindow;
}

HRESULT STDMETHODCALLTYPE spy_present(IDXGISwapChain* self, UINT interval, UINT flags) {
  const HRESULT hr = real_present(self, interval, flags);
  record("Present", window_of(self), 0, hr);
  return hr;
}

HRESULT STDMETHODCALLTYPE spy_resize_buffers(IDXGISwapChain* self, UINT count, UINT width, UINT height,
                                             DXGI_FORMAT format, UINT flags) {
  const HRESULT hr = real_resize_buffers(self, count, width, height, format, flags);
  record("ResizeBuffers", window_of(self), 0, hr);
  return hr;
}

HRESULT STDMETHODCALLTYPE spy_make_window_association(IDXGIFactory* self, HWND window, UINT flags) {
  const HRESULT hr = real_make_window_association(self, window, flags);
  record("MakeWindowAssociation", window, flags, hr);
  return hr;
}

HRESULT STDMETHODCALLTYPE spy_create_swap_chain(IDXGIFactory* self, IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                                                IDXGISwapChain** out) {
  const HRESULT hr = real_create_swap_chain(self, device, desc, out);
  // Every swap chain of the platform's class shares one table: the first one made brings it.
  if (SUCCEEDED(hr) && !real_present) {
    void* found = nullptr;
    replace_method(*out, present_slot, reinterpret_cast<void*>(&spy_present), &found);
    real_present = reinterpret_cast<present_fn>(found);
    replace_method(*out, resize_buffers_slot, reinterpret_cast<void*>(&spy_resize_buffers), &found);
    real_resize_buffers = reinterpret_cast<resize_buffers_fn>(found);
  }
  record("CreateSwapChain", desc->OutputWindow, 0, hr);
  return hr;
}

}  // namespace

present_spy_t::present_spy_t() : saved_(view_present_path) {
  if (!real_create_swap_chain) {
    IDXGIFactory2* factory = dx11_t::inst()->factory.get();
    void* found = nullptr;
    replace_method(factory, create_swap_chain_slot, reinterpret_cast<void*>(&spy_create_swap_chain), &found);
    real_create_swap_chain = reinterpret_cast<create_swap_chain_fn>(found);
    replace_method(factory, make_window_association_slot, reinterpret_cast<void*>(&spy_make_window_association),
                   &found);
    real_make_window_association = reinterpret_cast<make_window_association_fn>(found);
  }
  view_present_path = present_path_t::swap_chain;
  recorded.clear();
  recording = true;
}

present_spy_t::~present_spy_t() {
  recording = false;
  view_present_path = saved_;
}

std::vector<present_call_t> present_spy_t::calls_for(HWND window, size_t first) const {
  std::vector<present_call_t> calls;
  for (const present_call_t& c : recorded)
    if (c.window == window) calls.push_back(c);
  calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(std::min(first, calls.size())));
  return calls;
}

bool present_spy_t::presented_since(HWND window, size_t first) const {
  for (const present_call_t& c : calls_for(window, first))
    if (c.call == "Present" && SUCCEEDED(c.result)) return true;
  return false;
}

std::vector<std::string> present_spy_t::names_for(HWND window) const {
  std::vector<std::string> names;
  for (const present_call_t& c : calls_for(window)) names.push_back(c.call);
  return names;
}

void present_spy_t::expect_whole_path(HWND window) const {
  const std::vector<std::string> names = names_for(window);
  ASSERT_GE(names.size(), 2u) << "no swap chain was made for the view";
  EXPECT_EQ(names[0], "CreateSwapChain");
  EXPECT_EQ(names[1], "MakeWindowAssociation") << "DXGI would watch the view's messages for Alt+Enter";
  EXPECT_EQ(std::count(names.begin(), names.end(), "CreateSwapChain"), 1);
  EXPECT_NE(std::find(names.begin(), names.end(), "ResizeBuffers"), names.end()) << "never resized";
  EXPECT_NE(std::find(names.begin(), names.end(), "Present"), names.end()) << "never presented";
  for (const present_call_t& c : calls_for(window)) {
    EXPECT_TRUE(SUCCEEDED(c.result)) << c.call << " failed: 0x" << std::hex << static_cast<unsigned long>(c.result);
    if (c.call == "MakeWindowAssociation") {
      EXPECT_EQ(c.flags, static_cast<UINT>(DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER));
    }
  }
}

}  // namespace g_t::test
