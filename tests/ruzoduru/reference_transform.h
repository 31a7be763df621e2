// The plain radix-2 decimation-in-time transform, with one twiddle per stage
// advanced by complex multiplication: the form the voice's transform must agree
// with to the bit (its tables hold exactly the twiddles this advance reaches,
// and every butterfly does the same single-precision operations).
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

namespace ruzoduru {

class ReferenceTransform {
public:
    // Stage twiddles cos(pi / 2^(l-1)) and -sin(pi / 2^(l-1)) for l = 1 to 19,
    // rounded to float.
    void Init()
    {
        for (int32_t l = 1; l < 20; ++l) {
            const double angle = 3.14159265358979323846 / static_cast<double>(1 << (l - 1));
            m_cos[l] = static_cast<float>(std::cos(angle));
            m_sin[l] = static_cast<float>(-std::sin(angle));
        }
    }

    // In place, 2^exponent values, unscaled, kernel e^(-2 pi i k n / N).
    void Forward(int32_t exponent, float* re, float* im) const
    {
        const int32_t size = 1 << exponent;
        int32_t j = size / 2;
        for (int32_t i = 1; i < size - 1; ++i) {
            if (i < j) {
                std::swap(re[i], re[j]);
                std::swap(im[i], im[j]);
            }
            int32_t k = size / 2;
            while (k <= j) {
                j -= k;
                k /= 2;
            }
            j += k;
        }
        for (int32_t l = 1; l <= exponent; ++l) {
            const int32_t le = 1 << l;
            const int32_t le2 = le / 2;
            float ur = 1.0f;
            float ui = 0.0f;
            const float wr = m_cos[l];
            const float wi = m_sin[l];
            for (int32_t jj = 0; jj < le2; ++jj) {
                for (int32_t i = jj; i < size; i += le) {
                    const int32_t ip = i + le2;
                    const float tr = re[ip] * ur - im[ip] * ui;
                    const float ti = re[ip] * ui + im[ip] * ur;
                    re[ip] = re[i] - tr;
                    im[ip] = im[i] - ti;
                    re[i] += tr;
                    im[i] += ti;
                }
                const float next_ur = ur * wr - ui * wi;
                ui = ur * wi + ui * wr;
                ur = next_ur;
            }
        }
    }

private:
    float m_cos[20] = {};
    float m_sin[20] = {};
};

}  // namespace ruzoduru
