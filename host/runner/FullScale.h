// What a render played beyond full scale: integer files clip it, and a float file
// carries it to whatever plays the file next.
#pragma once

class FullScale
{
public:
    void add(const float* samples, long n);
    long long beyond() const { return beyond_; }
    // One line on standard error when any sample went beyond full scale; true then.
    bool report() const;

private:
    long long beyond_ = 0;
    float peak_ = 0.0f;
};
