#pragma once
// LxVariant: the toolkit's value of one of a fixed set of kinds, exchanged by item properties,
// item notifications and animations. kind() gives the kind's code:
//
//   0 invalid            6 double                   12 LxRect (inclusive corners)
//   1 signed 8-bit       7 float (kept as a double)  13 LxPointF
//   2 unsigned 8-bit     8 64-bit signed            14 LxPoint
//   3 bool (8-bit)       9 64-bit unsigned          15 LxSizeF
//   4 int               10 object pointer (not owned) 16 LxSize
//   5 unsigned          11 LxRectF                  17 LxString
//                                                   19 LxColor
//
// A default-constructed or reset variant is invalid. Copying copies the value. Reading it as a
// kind it does not hold yields zero or an empty value (an LxRect reads as the null rectangle).

#include <cstdint>
#include <type_traits>
#include <variant>

#include "LxContainers.h"
#include "LxGeometry.h"

class LxRttiObject;

class LxVariant {
public:
    enum Kind {
        Invalid = 0, Int8 = 1, UInt8 = 2, Bool = 3, Int = 4, UInt = 5, Double = 6, Float = 7, Int64 = 8,
        UInt64 = 9, Object = 10, RectF = 11, Rect = 12, PointF = 13, Point = 14, SizeF = 15, Size = 16,
        String = 17, Color = 19,
    };

    LxVariant() = default;
    LxVariant(signed char v) : m_value(v) {}
    LxVariant(unsigned char v) : m_value(v) {}
    LxVariant(bool v) : m_value(v) {}
    LxVariant(int v) : m_value(v) {}
    LxVariant(unsigned v) : m_value(v) {}
    LxVariant(double v) : m_value(v) {}
    LxVariant(float v) : m_value(FloatValue{v}) {}
    LxVariant(long long v) : m_value(v) {}
    LxVariant(unsigned long long v) : m_value(v) {}
    LxVariant(LxRttiObject* v) : m_value(v) {}
    LxVariant(const LxRectF& v) : m_value(v) {}
    LxVariant(const LxRect& v) : m_value(v) {}
    LxVariant(const LxPointF& v) : m_value(v) {}
    LxVariant(const LxPoint& v) : m_value(v) {}
    LxVariant(const LxSizeF& v) : m_value(v) {}
    LxVariant(const LxSize& v) : m_value(v) {}
    LxVariant(const LxString& v) : m_value(v) {}
    LxVariant(const wchar_t* v) : m_value(LxString(v)) {}
    LxVariant(const LxColor& v) : m_value(v) {}

    int kind() const
    {
        const auto index = static_cast<int>(m_value.index());
        return index <= String ? index : Color;
    }
    bool isValid() const { return m_value.index() != 0; }
    void reset() { m_value = std::monostate(); }

    template <typename T>
    bool holds() const
    {
        if constexpr (std::is_same_v<T, float>)
            return std::holds_alternative<FloatValue>(m_value);
        else
            return std::holds_alternative<T>(m_value);
    }
    // The value as T when the variant holds a T (ok tells which); a default T otherwise.
    template <typename T>
    T value(bool* ok = nullptr) const
    {
        if constexpr (std::is_same_v<T, float>) {
            const FloatValue* v = std::get_if<FloatValue>(&m_value);
            if (ok)
                *ok = v != nullptr;
            return v ? static_cast<float>(v->value) : 0.0f;
        } else {
            const T* v = std::get_if<T>(&m_value);
            if (ok)
                *ok = v != nullptr;
            return v ? *v : T();
        }
    }
    // Any number (kinds 1 to 9) as a double; 0 for the other kinds.
    double toDouble() const;

    bool operator==(const LxVariant& o) const { return m_value == o.m_value; }
    bool operator!=(const LxVariant& o) const { return !(*this == o); }

private:
    // A float keeps its value as a double, under its own kind.
    struct FloatValue {
        double value;
        bool operator==(const FloatValue& o) const { return value == o.value; }
    };

    // The order of the alternatives gives the kind codes 0 to 17 (the colour is 19).
    std::variant<std::monostate, signed char, unsigned char, bool, int, unsigned, double, FloatValue, long long,
                 unsigned long long, LxRttiObject*, LxRectF, LxRect, LxPointF, LxPoint, LxSizeF, LxSize, LxString,
                 LxColor>
        m_value;
};

inline double LxVariant::toDouble() const
{
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_arithmetic_v<T>)
                return static_cast<double>(v);
            else if constexpr (std::is_same_v<T, FloatValue>)
                return v.value;
            else
                return 0.0;
        },
        m_value);
}
