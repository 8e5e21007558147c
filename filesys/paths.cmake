# Item paths made from path texts (what start-up needs of the file system).
add_library(velkin_filesys_paths STATIC path.cpp)
target_link_libraries(velkin_filesys_paths PUBLIC velkin_base shell32 ole32)
