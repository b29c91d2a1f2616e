// The host's side of the Java scenarios: buffers made and read through the host
// layer, and standard output captured where the scenario can read it.
#include "vindrasol_testhost_HostStub.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "host/runtime.h"
#include "host/symbols.h"

namespace
{

// Stays -1 until captureStdout runs; before that the read in takeStdout fails and the result is an
// empty string.
int capturedFd = -1;
// Offset of the first captured byte not yet handed out. takeStdout moves it forward, so a second
// take returns only what was written since the first.
off_t capturedUpTo = 0;

// Static because the symbol keeps a bare pointer to it after bindForeign has returned. All names
// bound that way share this one object.
t_object foreignObject{nullptr, nullptr, nullptr};

std::string text(JNIEnv* env, jstring s)
{
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string result(chars);
    env->ReleaseStringUTFChars(s, chars);
    return result;
}

// Looks the name up through its symbol and compares the class symbol by pointer, not by text. An
// object bound by bindForeign carries note~ and so ends in the fatal error instead of being cast
// to a buffer.
t_buffer* bufferNamed(JNIEnv* env, jstring name)
{
    auto* thing = static_cast<t_object*>(gensym(text(env, name).c_str())->s_thing);
    if (thing == nullptr || thing->ob_sym != gensym("buffer~"))
    {
        env->FatalError("no buffer~ of that name");
        return nullptr;
    }
    return reinterpret_cast<t_buffer*>(thing);
}

} // namespace

JNIEXPORT void JNICALL Java_vindrasol_testhost_HostStub_createBuffer(JNIEnv* env, jclass,
                                                                     jstring name, jint frames,
                                                                     jint channels,
                                                                     jfloat sampleRate)
{
    if (host::new_buffer(text(env, name), frames, channels, sampleRate) == nullptr)
        env->FatalError("buffer~ not made");
}

JNIEXPORT void JNICALL Java_vindrasol_testhost_HostStub_bindForeign(JNIEnv* env, jclass,
                                                                    jstring name)
{
    foreignObject.ob_sym = gensym("note~");
    gensym(text(env, name).c_str())->s_thing = &foreignObject;
}

JNIEXPORT void JNICALL Java_vindrasol_testhost_HostStub_setSamples(JNIEnv* env, jclass,
                                                                   jstring name,
                                                                   jfloatArray samples)
{
    t_buffer* b = bufferNamed(env, name);
    const jsize length = env->GetArrayLength(samples);
    // The limit counts samples over all channels: 4 frames of 2 channels take up to 8 floats. A
    // shorter array leaves the rest of the buffer as it was.
    if (length > static_cast<jsize>(b->b_frames) * b->b_nchans)
        env->FatalError("more samples than the buffer holds");
    env->GetFloatArrayRegion(samples, 0, length, b->b_samples);
}

JNIEXPORT jfloatArray JNICALL Java_vindrasol_testhost_HostStub_getSamples(JNIEnv* env, jclass,
                                                                          jstring name)
{
    const t_buffer* b = bufferNamed(env, name);
    const jsize length = b->b_frames * b->b_nchans;
    jfloatArray samples = env->NewFloatArray(length);
    env->SetFloatArrayRegion(samples, 0, length, b->b_samples);
    return samples;
}

JNIEXPORT jint JNICALL Java_vindrasol_testhost_HostStub_modtime(JNIEnv* env, jclass, jstring name)
{
    return bufferNamed(env, name)->b_modtime;
}

JNIEXPORT jfloatArray JNICALL Java_vindrasol_testhost_HostStub_rates(JNIEnv* env, jclass,
                                                                     jstring name)
{
    const t_buffer* b = bufferNamed(env, name);
    const jfloat values[] = {b->b_sr, b->b_1oversr, b->b_msr};
    jfloatArray rates = env->NewFloatArray(3);
    env->SetFloatArrayRegion(rates, 0, 3, values);
    return rates;
}

JNIEXPORT void JNICALL Java_vindrasol_testhost_HostStub_setTime(JNIEnv*, jclass, jdouble ms)
{
    host::set_time(ms);
}

JNIEXPORT void JNICALL Java_vindrasol_testhost_HostStub_captureStdout(JNIEnv* env, jclass)
{
    char name[] = "/tmp/vindrasol_stdout_XXXXXX";
    capturedFd = ::mkstemp(name);
    // Once unlinked, the file lives on only through its open descriptors, so nothing is left in
    // /tmp when the process ends. After dup2, standard output and capturedFd share one file
    // offset.
    if (capturedFd < 0 || ::unlink(name) != 0 || ::dup2(capturedFd, STDOUT_FILENO) < 0)
        env->FatalError("standard output not captured");
}

JNIEXPORT jstring JNICALL Java_vindrasol_testhost_HostStub_takeStdout(JNIEnv* env, jclass)
{
    // No flush here: what the library left in its stream has not been written.
    std::string taken;
    char chunk[4096];
    // pread takes its own position and leaves the shared offset alone. A plain read would start
    // where output last ended, and would move the place where the next output lands.
    for (ssize_t n; (n = ::pread(capturedFd, chunk, sizeof chunk, capturedUpTo)) > 0;)
    {
        taken.append(chunk, static_cast<size_t>(n));
        capturedUpTo += n;
    }
    return env->NewStringUTF(taken.c_str());
}
