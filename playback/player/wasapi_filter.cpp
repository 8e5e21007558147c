// The installed maker of WASAPI filters; set once at start-up, read on the main thread.
#include "playback/player/wasapi_filter.h"

namespace g_t {

namespace {
wasapi_filter_factory_t installed = nullptr;
}

void set_wasapi_filter_factory(wasapi_filter_factory_t factory) { installed = factory; }
wasapi_filter_factory_t wasapi_filter_factory() { return installed; }

}  // namespace g_t
