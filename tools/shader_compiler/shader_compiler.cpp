// Shader build tool: compiles HLSL sources with D3DCompile and writes each one's bytecode to a file.
// A 64-bit console program with one thread, run at build time under wine64 (there is no fxc here).
//
// Usage: shader_compiler <source> <profile> <output> [<source> <profile> <output> ...]
// Every source's entry point is "main". On any failure the tool writes the compiler's messages to
// stderr, leaves no output of that shader behind and exits with 1.
#include <windows.h>
#include <d3dcompiler.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string narrow(const wchar_t* text) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

bool read_file(const wchar_t* path, std::vector<char>& out) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

bool write_file(const wchar_t* path, const void* data, size_t size) {
  FILE* f = _wfopen(path, L"wb");
  if (!f) return false;
  bool ok = fwrite(data, 1, size, f) == size;
  ok = (fclose(f) == 0) && ok;
  if (!ok) _wremove(path);
  return ok;
}

bool compile(const wchar_t* source, const wchar_t* profile, const wchar_t* output) {
  std::string name = narrow(source), target = narrow(profile);
  _wremove(output);  // a failed compile must not leave an older bytecode to be embedded
  std::vector<char> text;
  if (!read_file(source, text)) {
    fprintf(stderr, "%s: cannot read the file\n", name.c_str());
    return false;
  }
  ID3DBlob* code = nullptr;
  ID3DBlob* errors = nullptr;
  HRESULT hr = ::D3DCompile(text.data(), text.size(), name.c_str(), nullptr, nullptr, "main", target.c_str(),
                            D3DCOMPILE_ENABLE_STRICTNESS | D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, &code, &errors);
  if (errors) {
    fprintf(stderr, "%.*s\n", static_cast<int>(errors->GetBufferSize()),
            static_cast<const char*>(errors->GetBufferPointer()));
    errors->Release();
  }
  if (FAILED(hr) || !code) {
    fprintf(stderr, "%s: D3DCompile failed (0x%08lx) for %s\n", name.c_str(), static_cast<unsigned long>(hr),
            target.c_str());
    if (code) code->Release();
    return false;
  }
  bool ok = write_file(output, code->GetBufferPointer(), code->GetBufferSize());
  code->Release();
  if (!ok) fprintf(stderr, "%s: cannot write the bytecode\n", narrow(output).c_str());
  return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4 || (argc - 1) % 3 != 0) {
    fprintf(stderr, "usage: shader_compiler <source> <profile> <output> [...]\n");
    return 2;
  }
  for (int i = 1; i + 2 < argc; i += 3)
    if (!compile(argv[i], argv[i + 1], argv[i + 2])) return 1;
  return 0;
}
