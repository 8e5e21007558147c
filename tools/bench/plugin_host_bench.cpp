// Decodes one 1920 x 1080 PNG 200 times through a running plug-in host (the benchmark acts as the
// main program) and 200 times in-process through the same WIC adapter; prints ms per picture for both
// and their ratio. Runs on the main thread.
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstdio>
#include <string>

#include "bench_clock.h"
#include "core/base/com_ptr.h"
#include "helpers/plugin_host/susie_wic.h"
#include "tests/helpers/plugin_host_support.h"

namespace {

// Both timed loops run this many times and both totals are divided by it, so the two means stay
// comparable when it changes.
constexpr int width = 1920, height = 1080, rounds = 200;

// A PNG of a gradient with fine detail, so the encoder cannot make it trivially small.
std::string make_png() {
  g_t::com_ptr_t<IWICImagingFactory> factory;
  g_t::com_ptr_t<IStream> stream;
  g_t::com_ptr_t<IWICBitmapEncoder> encoder;
  g_t::com_ptr_t<IWICBitmapFrameEncode> frame;
  // Three bytes a pixel with no row padding: a row is 1920 * 3 = 5760 bytes, the stride handed to
  // WritePixels below, and the whole picture is 6,220,800 bytes.
  std::string pixels(size_t(width) * height * 3, '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      char* p = &pixels[(size_t(y) * width + x) * 3];
      // The product comes before the division, so integer arithmetic keeps the ramp: x = 960 gives
      // 127 and the last column, 1919, gives 254.
      p[0] = static_cast<char>(x * 255 / width);
      p[1] = static_cast<char>(y * 255 / height);
      // The cast keeps the low 8 bits, so this channel wraps round many times across a row instead
      // of rising once: x = 8, y = 1 gives 69 ^ 1 = 68.
      p[2] = static_cast<char>((x * 7 + y * 13) ^ (x >> 3));
    }
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  HGLOBAL block = nullptr;
  // The first failing step ends the chain and returns an empty string, which wmain tests. The
  // frame is committed before its encoder, and the memory block is asked for only after both, when
  // the stream holds the finished PNG.
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.put_void())) ||
      FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.put(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(width, height)) || FAILED(frame->SetPixelFormat(&format)) ||
      FAILED(frame->WritePixels(height, width * 3, static_cast<UINT>(pixels.size()), reinterpret_cast<BYTE*>(pixels.data()))) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit()) || FAILED(::GetHGlobalFromStream(stream.get(), &block)))
    return {};
  STATSTG stat = {};
  stream->Stat(&stat, STATFLAG_NONAME);
  // The length comes from the stream, since the block can be larger than the data written. The
  // stream owns the block and frees it on release, so the bytes are copied out first.
  std::string png(static_cast<const char*>(::GlobalLock(block)), static_cast<size_t>(stat.cbSize.QuadPart));
  ::GlobalUnlock(block);
  return png;
}

}  // namespace

int wmain() {
  ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  std::string png = make_png();
  if (png.empty()) {
    std::printf("could not encode the test picture\n");
    return 1;
  }
  std::printf("picture: %d x %d PNG, %zu bytes; %d decodes each way\n", width, height, png.size(), rounds);

  g_t::test::host_run_t run("bench");
  if (!run.start()) {
    std::printf("could not start the plug-in host\n");
    return 1;
  }
  run.set_timeout(60000);
  run.get_picture("warm.png", png);  // the host's first decode loads WIC
  double t0 = now_seconds();
  // One failure ends the benchmark, because the mean below divides by the full count.
  for (int i = 0; i < rounds; ++i)
    if (!run.get_picture("bench.png", png).ok) {
      std::printf("the host failed decode %d\n", i);
      return 1;
    }
  double host_ms = (now_seconds() - t0) * 1000 / rounds;

  // make_png has already loaded WIC into this process, so no untimed decode comes first here.
  g_t::susie_wic_t wic;
  t0 = now_seconds();
  for (int i = 0; i < rounds; ++i) {
    // The caller owns both handles and frees them each round, inside the timed stretch; otherwise
    // 200 decoded pictures would pile up.
    HLOCAL info = nullptr, bits = nullptr;
    if (wic.GetPicture(png.data(), static_cast<intptr_t>(png.size()), 1, &info, &bits, nullptr, 0) != 0) {
      std::printf("in-process decode %d failed\n", i);
      return 1;
    }
    ::LocalFree(info);
    ::LocalFree(bits);
  }
  double local_ms = (now_seconds() - t0) * 1000 / rounds;
  std::printf("through the host: %8.2f ms per picture\n", host_ms);
  std::printf("in-process WIC:   %8.2f ms per picture\n", local_ms);
  // Above 1 the host is slower: 30 ms against 20 ms prints 1.50.
  std::printf("host / in-process: %.2f\n", host_ms / local_ms);
  return 0;
}
