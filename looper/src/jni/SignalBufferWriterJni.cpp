/*
 * Passes Java's sample rate and its blocks of signals to SignalBufferWriter. For a block, the
 * elements of each signal are fetched into parallel native tables, mixed only if all were
 * obtained, and then released up to the number fetched.
 */
#include "com_vindrasol_sound_recorder_performer_SignalBufferWriter.h"

#include <memory>
#include <new>

#include "looper/SignalBufferWriter.h"

JNIEXPORT void JNICALL Java_com_vindrasol_sound_recorder_performer_SignalBufferWriter_setSampleRate(
    JNIEnv*, jobject, jfloat sampleRate)
{
    SignalBufferWriter::setSampleRate(sampleRate);
}

JNIEXPORT void JNICALL Java_com_vindrasol_sound_recorder_performer_SignalBufferWriter_mixToBuffer(
    JNIEnv* env, jobject, jfloat keep, jfloat gain, jobjectArray signals, jint srcOffset,
    jint count, jint loop, jint track, jint bufferPos, jint fadeMode, jint fadeLength,
    jint fadeGuard, jint fadePos, jint fadeEnd)
{
    if (signals == nullptr)
        return;
    const jsize nSignals = env->GetArrayLength(signals);
    // Every signal stays fetched (one local reference each) until the block is mixed.
    if (env->EnsureLocalCapacity(nSignals) != JNI_OK)
        return;
    // nothrow turns a lack of memory into a null to test, as a C++ exception must not cross into
    // the Java VM.
    std::unique_ptr<jfloatArray[]> arrays(new (std::nothrow) jfloatArray[nSignals]);
    std::unique_ptr<float*[]> samples(new (std::nothrow) float*[nSignals]);
    std::unique_ptr<int[]> lengths(new (std::nothrow) int[nSignals]);
    if (!arrays || !samples || !lengths)
        return;
    jsize fetched = 0;
    for (; fetched < nSignals; ++fetched)
    {
        auto signal = static_cast<jfloatArray>(env->GetObjectArrayElement(signals, fetched));
        if (signal == nullptr)
            break;
        // Each signal travels with its own length, since Java arrays in one block may differ in
        // size.
        lengths[fetched] = env->GetArrayLength(signal);
        samples[fetched] = env->GetFloatArrayElements(signal, nullptr);
        // This entry is not counted in fetched, so the release loop below will not reach its
        // reference.
        if (samples[fetched] == nullptr)
        {
            env->DeleteLocalRef(signal);
            break;
        }
        arrays[fetched] = signal;
    }
    // A missing signal refuses the whole block: no track is touched.
    if (fetched == nSignals)
        SignalBufferWriter::mixToBuffer(keep, gain, nSignals, samples.get(), lengths.get(),
                                        srcOffset, count, loop, track, bufferPos, fadeMode,
                                        fadeLength, fadeGuard, fadePos, fadeEnd);
    for (jsize i = 0; i < fetched; ++i)
    {
        // JNI_ABORT frees a copied array without writing it back to Java.
        env->ReleaseFloatArrayElements(arrays[i], samples[i], JNI_ABORT);
        env->DeleteLocalRef(arrays[i]);
    }
}
