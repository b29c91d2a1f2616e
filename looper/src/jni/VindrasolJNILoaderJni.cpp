/*
 * Lets Java start the native set-up of the buffer bank.
 */
#include "com_vindrasol_VindrasolJNILoader.h"

#include "looper/VindrasolJNILoader.h"

JNIEXPORT void JNICALL Java_com_vindrasol_VindrasolJNILoader_init(JNIEnv*, jobject)
{
    VindrasolJNILoader::init();
}
