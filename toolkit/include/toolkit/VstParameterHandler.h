// An engine's indexed float and string parameters, each with a key.
#pragma once

class VstParameterHandler
{
public:
    virtual long getParameterCount() = 0;
    virtual void setParameter(long index, float value) = 0;
    virtual float getParameter(long index) = 0;
    // The parameter's key.
    virtual const char* getParameterUID(long index) = 0;
    virtual long getParameterIndex(const char* key) = 0;
    virtual long getStringParameterCount() = 0;
    virtual void setStringParameter(long index, const char* value) = 0;
    virtual const char* getStringParameter(long index) = 0;
    virtual const char* getStringParameterUID(long index) = 0;
    virtual long getStringParameterIndex(const char* key) = 0;
    virtual ~VstParameterHandler() = default;
};
