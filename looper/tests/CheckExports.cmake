# The library's dynamic symbols must be exactly its JNI entries.
#   cmake -DNM=<nm> -DLIBRARY=<libVindrasol.so> -P CheckExports.cmake
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(names)
foreach(line ${lines})
    string(REGEX REPLACE " .*" "" name "${line}")
    list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected
    Java_com_vindrasol_VindrasolJNILoader_init
    Java_com_vindrasol_sound_fader_FadePerformer_performFade
    Java_com_vindrasol_sound_files_BufferDiskWriterWorkerStub_init
    Java_com_vindrasol_sound_files_BufferDiskWriterWorkerStub_writeOneTrackToDisk
    Java_com_vindrasol_sound_recorder_performer_SignalBufferWriter_mixToBuffer
    Java_com_vindrasol_sound_recorder_performer_SignalBufferWriter_setSampleRate
    Java_com_vindrasol_sound_tools_TrackMixer_copyFromTo
    Java_com_vindrasol_sound_tools_TrackMixer_init
    Java_com_vindrasol_sound_tools_TrackMixer_mixTracks)
if(NOT names STREQUAL expected)
    string(REPLACE ";" "\n  " shown "${names}")
    message(FATAL_ERROR "exported:\n  ${shown}")
endif()
