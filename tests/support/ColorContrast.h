#pragma once
// The relative luminance of a colour and the contrast of two, as the web's accessibility rules
// measure them; and the darkest stroke of a caption as painted, to weigh what a user reads.
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>

inline double Luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The darkest pixel of the image's columns from `left` on (where a button's caption stands).
inline QColor DarkestStroke(const QImage &image, int left)
{
    QColor darkest = image.pixelColor(1, 1);
    for (int x = left; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (Luminance(image.pixelColor(x, y)) < Luminance(darkest))
                darkest = image.pixelColor(x, y);
    return darkest;
}
