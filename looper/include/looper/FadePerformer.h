// Scaling a stretch of a track by a fade curve.
#pragma once

struct FadePerformer
{
    // Multiplies frame bufferPos + fadePos + i of the track by curve[fadePos + i] (for
    // curveLength gains); returns fadePos + count, count limited to the curve.
    static int performFade(int loop, int track, int channels, int count, int fadePos, int bufferPos,
                           const float* curve, int curveLength);
};
