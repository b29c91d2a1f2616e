/*
 * Points the global handler and the disk writer at the one static bank, then fills it unless an
 * earlier slot request already did.
 */
#include "looper/VindrasolJNILoader.h"

#include "looper/BufferWriter.h"
#include "looper/Messages.h"
#include "looper/VindrasolBufferHandler.h"

void VindrasolJNILoader::init()
{
    printMessage("libVindrasol, built " __DATE__ " " __TIME__);
    if (_bufferHandler == nullptr)
        _bufferHandler = &VindrasolBufferHandler::_VindrasolBufferHandler;
    BufferWriter::_VSolBufferHandler = _bufferHandler;
    if (_bufferHandler->initialized == 0)
        _bufferHandler->initialize();
}
