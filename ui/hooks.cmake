# Message hooks: every message the UI thread's loops take is offered to them first.
add_library(velkin_ui_hooks STATIC widgets/message_hook.cpp)
target_link_libraries(velkin_ui_hooks PUBLIC velkin_base)
