/*
 * Hands the Java mixer's calls to TrackMixer with their arguments unchanged, except that the Java
 * boolean becomes a C++ bool.
 */
#include "com_vindrasol_sound_tools_TrackMixer.h"

#include "looper/TrackMixer.h"

// Empty but needed: calling a Java native method that has no symbol throws UnsatisfiedLinkError.
JNIEXPORT void JNICALL Java_com_vindrasol_sound_tools_TrackMixer_init(JNIEnv*, jobject) {}

JNIEXPORT void JNICALL Java_com_vindrasol_sound_tools_TrackMixer_mixTracks(
    JNIEnv*, jobject, jint loop, jint firstTrack, jint lastTrack, jfloat level, jint length,
    jboolean normalize)
{
    TrackMixer::mixTracks(loop, firstTrack, lastTrack, level, length, normalize != JNI_FALSE);
}

JNIEXPORT void JNICALL Java_com_vindrasol_sound_tools_TrackMixer_copyFromTo(JNIEnv*, jobject,
                                                                            jint loop, jint ori,
                                                                            jint dest, jint length)
{
    TrackMixer::copyFromTo(loop, ori, dest, length);
}
