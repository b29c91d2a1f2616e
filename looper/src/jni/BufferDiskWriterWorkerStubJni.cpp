/*
 * Forwards the Java worker's calls to the native disk writer, lending it the encoded path as a C
 * string for the length of the call.
 */
#include "com_vindrasol_sound_files_BufferDiskWriterWorkerStub.h"

#include "looper/BufferWriter.h"

JNIEXPORT void JNICALL Java_com_vindrasol_sound_files_BufferDiskWriterWorkerStub_init(JNIEnv*,
                                                                                      jobject)
{
    init();
}

JNIEXPORT void JNICALL
Java_com_vindrasol_sound_files_BufferDiskWriterWorkerStub_writeOneTrackToDisk(
    JNIEnv* env, jobject, jfloat chunkFactor, jint chunkFrames, jint pauseMicros, jint loop,
    jint track, jint startFrame, jint bytesPerSample, jint nbSamples, jstring encodedPath)
{
    // No path, or no memory for its text: nothing to write to.
    if (encodedPath == nullptr)
        return;
    const char* text = env->GetStringUTFChars(encodedPath, nullptr);
    if (text == nullptr)
        return;
    writeOneTrackToDisk(chunkFactor, chunkFrames, pauseMicros, loop, track, startFrame,
                        bytesPerSample, nbSamples, text);
    // The text stays valid only until this release, which must follow the write and match the
    // fetch above on every path that got it.
    env->ReleaseStringUTFChars(encodedPath, text);
}
