// The meter's scale: a peak magnitude to an integer meter value.
#pragma once

// -70 for a peak of 0 or NaN; otherwise the truncated single-precision
// log10(p) x 66.66666 above 1.0 and log10(p) x 40.0 up to it. An infinite peak
// counts as the largest float (2568); a negative one as 0.
long meterValue(float peak);
