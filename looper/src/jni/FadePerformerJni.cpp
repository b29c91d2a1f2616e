#include "com_vindrasol_sound_fader_FadePerformer.h"

#include "looper/FadePerformer.h"

JNIEXPORT jint JNICALL Java_com_vindrasol_sound_fader_FadePerformer_performFade(
    JNIEnv* env, jobject, jint loop, jint track, jint channels, jint count, jint fadePos,
    jint bufferPos, jfloatArray curve)
{
    // Without a curve there is nothing to fade by, and no stretch to move past.
    if (curve == nullptr)
        return fadePos;
    jfloat* gains = env->GetFloatArrayElements(curve, nullptr);
    if (gains == nullptr)
        return fadePos;
    const jsize length = env->GetArrayLength(curve);
    const int next =
        FadePerformer::performFade(loop, track, channels, count, fadePos, bufferPos, gains, length);
    env->ReleaseFloatArrayElements(curve, gains, JNI_ABORT);
    return next;
}
