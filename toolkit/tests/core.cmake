# Sample buffers, the string player and the audio file readers. The readers are
# checked against files that libsndfile writes.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TOOLKIT_CORE_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
add_vindrasol_test(toolkit_core_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/BufferAudio_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StringPlayer_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/KernelPaths_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AudioReaders_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SPCMIReader_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SndfileCrossCheck_test.cpp
    LIBRARIES vindrasol_toolkit vindrasol_testsupport PkgConfig::TOOLKIT_CORE_SNDFILE)

# Sounds too large for the memory there is, in a process of its own limited in memory.
add_vindrasol_test(toolkit_sound_memory_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundMemory_test.cpp ${CMAKE_CURRENT_LIST_DIR}/gen_identifier.cpp
    LIBRARIES vindrasol_toolkit vindrasol_testsupport)
