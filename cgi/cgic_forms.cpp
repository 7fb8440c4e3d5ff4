// cgic_forms.cpp - the field readers over the form entries.
//
// Each reader looks up the first entry of a name (or all of them), stores a
// value or the caller's default and returns a cgiFormResult code; none of
// them fails. Text copies respect the caller's buffer size; numbers are
// clamped to their type's range instead of overflowing. The readers leave a
// running cgiFormEntryFindFirst/Next search alone.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "cgi/cgic.h"

namespace {

// firstEntry - the first entry called name, or null.
const cgiFormEntryStruct* firstEntry(const char* name) {
    if (name == nullptr) return nullptr;
    for (const cgiFormEntryStruct* e = cgiFormEntryFirst; e != nullptr; e = e->next)
        if (e->name == name) return e;
    return nullptr;
}

// copyValue - a value into result within max bytes; line-end runs become
// as many line feeds as the longer of their CR and LF counts, or vanish.
int copyValue(const char* name, char* result, int max, bool keepLineEnds) {
    const cgiFormEntryStruct* entry = firstEntry(name);
    if (entry == nullptr) {
        if (result != nullptr) result[0] = '\0';
        return cgiFormNotFound;
    }
    if (result == nullptr) return cgiFormTruncated;
    // The limit is tested before every byte, the terminator included, so a
    // value of exactly max - 1 bytes counts as cut.
    const size_t limit = max > 0 ? static_cast<size_t>(max) - 1 : SIZE_MAX;
    const char* p = entry->value.c_str();
    size_t len = 0;
    int crs = 0, lfs = 0;
    bool truncated = false;
    for (;;) {
        char c = *p;
        if (c == '\r' || c == '\n') {
            if (len >= limit) {
                truncated = true;
                break;
            }
            (c == '\r' ? crs : lfs)++;
            ++p;
            continue;
        }
        if (crs > 0 || lfs > 0) {
            int feeds = keepLineEnds ? (crs > lfs ? crs : lfs) : 0;
            crs = lfs = 0;
            for (int i = 0; i < feeds && !truncated; ++i) {
                if (len >= limit)
                    truncated = true;
                else
                    result[len++] = '\n';
            }
            if (truncated) break;
        }
        // Tested again after a run: the feeds may have filled the buffer.
        if (len >= limit) {
            truncated = true;
            break;
        }
        if (c == '\0') break;
        result[len++] = c;
        ++p;
    }
    result[len] = '\0';
    if (truncated) return cgiFormTruncated;
    return len == 0 ? cgiFormEmpty : cgiFormSuccess;
}

// toInt - a sign and digits up to the first other byte, clamped.
int toInt(const char* p) {
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (n <= static_cast<long long>(INT_MAX) + 1) n = n * 10 + (*p - '0');
    if (negative) n = -n;
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

// numberText - the first value of name from its first non-blank byte, when
// that byte may start a number (a digit or a sign, with point a "." too):
// code 0; else 4 (no field), 3 (empty value) or 2 (not a number).
int numberText(const char* name, bool point, const char** text) {
    const cgiFormEntryStruct* entry = firstEntry(name);
    if (entry == nullptr) return cgiFormNotFound;
    if (entry->value.empty()) return cgiFormEmpty;
    const char* p = entry->value.c_str();
    p += std::strspn(p, " \n\r\t");  // the blanks cgiFirstNonspaceChar skips
    if (!((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || (point && *p == '.'))) return cgiFormBadType;
    *text = p;
    return cgiFormSuccess;
}

// choiceIndex - index of the choice equal to value, or -1.
int choiceIndex(const std::string& value, const char* const* choices, int count) {
    if (choices == nullptr) return -1;
    for (int i = 0; i < count; ++i)
        if (choices[i] != nullptr && value == choices[i]) return i;
    return -1;
}

// holdWithin - a read value moved to the nearest bound, code 5 when it moved.
template <typename T>
int holdWithin(int code, T value, T min, T max, T* result) {
    if (value < min) {
        value = min;
        code = cgiFormConstrained;
    } else if (value > max) {
        value = max;
        code = cgiFormConstrained;
    }
    if (result != nullptr) *result = value;
    return code;
}

}  // namespace

// cgiFormString - the first value, line ends folded.
int cgiFormString(const char* name, char* result, int max) { return copyValue(name, result, max, true); }

// cgiFormStringNoNewlines - the first value, line ends dropped.
int cgiFormStringNoNewlines(const char* name, char* result, int max) {
    return copyValue(name, result, max, false);
}

// cgiFormStringSpaceNeeded - bytes a copy of the first value needs.
int cgiFormStringSpaceNeeded(const char* name, int* length) {
    const cgiFormEntryStruct* entry = firstEntry(name);
    size_t need = entry ? entry->value.size() + 1 : 1;
    if (length != nullptr) *length = need > INT_MAX ? INT_MAX : static_cast<int>(need);
    return entry ? cgiFormSuccess : cgiFormNotFound;
}

// cgiFormStringMultiple - copies of every value of name, null-ended.
int cgiFormStringMultiple(const char* name, char*** result) {
    if (result == nullptr) return cgiFormMemory;
    *result = nullptr;
    size_t count = 0;
    for (const cgiFormEntryStruct* e = cgiFormEntryFirst; e != nullptr; e = e->next)
        if (name != nullptr && e->name == name) ++count;
    char** array = new (std::nothrow) char*[count + 1]();
    if (array == nullptr) return cgiFormMemory;
    size_t i = 0;
    for (const cgiFormEntryStruct* e = cgiFormEntryFirst; e != nullptr && i < count; e = e->next) {
        if (e->name != name) continue;
        array[i] = new (std::nothrow) char[e->value.size() + 1];
        if (array[i] == nullptr) {
            cgiStringArrayFree(array);
            return cgiFormMemory;
        }
        std::memcpy(array[i], e->value.c_str(), e->value.size() + 1);
        ++i;
    }
    *result = array;
    return count == 0 ? cgiFormNotFound : cgiFormSuccess;
}

// cgiStringArrayFree - the texts and the array itself.
void cgiStringArrayFree(char** array) {
    if (array == nullptr) return;
    for (char** p = array; *p != nullptr; ++p) delete[] * p;
    delete[] array;
}

// cgiFormInteger - decimal value or the default.
int cgiFormInteger(const char* name, int* result, int defaultValue) {
    const char* text = nullptr;
    int code = numberText(name, false, &text);
    int value = code == cgiFormSuccess ? toInt(text) : defaultValue;
    if (result != nullptr) *result = value;
    return code;
}

// cgiFormIntegerBounded - cgiFormInteger, then held within [min, max].
int cgiFormIntegerBounded(const char* name, int* result, int min, int max, int defaultValue) {
    int value = 0;
    int code = cgiFormInteger(name, &value, defaultValue);
    return holdWithin(code, value, min, max, result);
}

// cgiFormDouble - floating value or the default; a value that is not a
// number takes the default, one beyond the range the largest finite value.
int cgiFormDouble(const char* name, double* result, double defaultValue) {
    const char* text = nullptr;
    int code = numberText(name, true, &text);
    double value = defaultValue;
    if (code == cgiFormSuccess) {
        double converted = std::strtod(text, nullptr);
        if (std::isnan(converted)) {
            code = cgiFormBadType;
        } else {
            value = converted > DBL_MAX ? DBL_MAX : converted < -DBL_MAX ? -DBL_MAX : converted;
        }
    }
    if (result != nullptr) *result = value;
    return code;
}

// cgiFormDoubleBounded - cgiFormDouble, then held within [min, max].
int cgiFormDoubleBounded(const char* name, double* result, double min, double max, double defaultValue) {
    double value = 0;
    int code = cgiFormDouble(name, &value, defaultValue);
    return holdWithin(code, value, min, max, result);
}

// cgiFormSelectSingle - index of the chosen text, or the default.
int cgiFormSelectSingle(const char* name, const char* const* choices, int count, int* result,
                        int defaultValue) {
    const cgiFormEntryStruct* entry = firstEntry(name);
    int value = defaultValue;
    int code = cgiFormNotFound;
    if (entry != nullptr) {
        int index = choiceIndex(entry->value, choices, count);
        code = index < 0 ? cgiFormNoSuchChoice : cgiFormSuccess;
        if (index >= 0) value = index;
    }
    if (result != nullptr) *result = value;
    return code;
}

// cgiFormRadio - a radio group is a single choice.
int cgiFormRadio(const char* name, const char* const* choices, int count, int* result, int defaultValue) {
    return cgiFormSelectSingle(name, choices, count, result, defaultValue);
}

// cgiFormSelectMultiple - a flag per choice; values matching none are counted.
int cgiFormSelectMultiple(const char* name, const char* const* choices, int count, int* result,
                          int* invalid) {
    if (result != nullptr)
        for (int i = 0; i < count; ++i) result[i] = 0;
    int hits = 0, misses = 0;
    for (const cgiFormEntryStruct* e = cgiFormEntryFirst; e != nullptr; e = e->next) {
        if (name == nullptr || e->name != name) continue;
        int index = choiceIndex(e->value, choices, count);
        if (index < 0) {
            ++misses;
            continue;
        }
        if (result != nullptr) result[index] = 1;
        ++hits;
    }
    if (invalid != nullptr) *invalid = misses;
    return hits == 0 ? cgiFormNotFound : cgiFormSuccess;
}

// cgiFormCheckboxMultiple - a checkbox group is a multiple choice.
int cgiFormCheckboxMultiple(const char* name, const char* const* choices, int count, int* result,
                            int* invalid) {
    return cgiFormSelectMultiple(name, choices, count, result, invalid);
}

// cgiFormCheckboxSingle - whether the box was ticked (the field is present).
int cgiFormCheckboxSingle(const char* name) { return firstEntry(name) ? cgiFormSuccess : cgiFormNotFound; }
