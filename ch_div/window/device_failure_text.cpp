// The channel divider's words for a chosen device that did not open. Any thread.
#include "ch_div/window/device_failure_text.h"

#include <windows.h>
#include <mmsystem.h>
#include <audioclient.h>
#include <dsound.h>

#include <cwchar>

namespace g_t {

namespace {

// What the everyday codes mean to the user; null for the others, which show their number alone.
const wchar_t* meaning_of(HRESULT code) {
  switch (code) {
    case AUDCLNT_E_DEVICE_INVALIDATED: return L"ディバイスが取り外されました。";
    case AUDCLNT_E_DEVICE_IN_USE:
    case DSERR_ALLOCATED: return L"ほかのプログラムがディバイスを使っています。";
    case AUDCLNT_E_SERVICE_NOT_RUNNING: return L"オーディオサービスが動いていません。";
    case DSERR_NODRIVER: return L"ディバイスのドライバがありません。";
  }
  return nullptr;
}

}  // namespace

std::wstring device_failure_text(const engine_failure::device_failure_t& failure, const language_t& texts) {
  const std::wstring device =
      failure.device.empty() ? std::wstring(texts.get_text(L"既定のディバイス")) : failure.device;
  std::wstring text = texts.get_text(failure.input ? L"入力ディバイスを開けませんでした:"
                                                    : L"出力ディバイスを開けませんでした:");
  text += L" " + device + L"\n" + texts.get_text(failure.step);
  if (const wchar_t* meaning = meaning_of(failure.code)) text += std::wstring(L"\n") + texts.get_text(meaning);
  text += L"\n";
  text += texts.get_text(failure.input ? L"メニューの「入力」で別の入力を選んでください。"
                                       : L"メニューの「出力」で別のプロファイルを選ぶか、設定でプロファイルの"
                                         L"出力ディバイスを変えてください。");
  wchar_t code[16];
  std::swprintf(code, 16, L"(0x%08lX)", static_cast<unsigned long>(failure.code));
  return text + L"\n" + code;
}

}  // namespace g_t
