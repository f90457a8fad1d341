// Nested lists walked and filled with the interpreter's list calls.
#include "embed/perl_lists.hpp"

#include "embed/perl.hpp"

namespace fdc::lists {
namespace {

// Gives the list when `sv` is a reference to an array, and null for a null scalar, a non-reference
// or a reference to anything else; callers treat null as the end of the walk.
AV* list_behind(SV* sv) {
    if (sv && SvROK(sv) && SvTYPE(SvRV(sv)) == SVt_PVAV) return reinterpret_cast<AV*>(SvRV(sv));
    return nullptr;
}

// An undefined Value, which holds no scalar, becomes a new undefined scalar, so the list calls
// always receive a scalar they own.
SV* copy_of(const Value& value) {
    dTHX;
    return value.get() ? newSVsv(value.get()) : newSV(0);
}

}  // namespace

// Steps one index per element of `path`; an empty path copies `root` itself. A negative index is
// refused rather than counted from the end. For example, path {2, 0} needs cell 2 of the root list
// to refer to a list, and copies cell 0 of that list.
std::optional<Value> fetch(const Value& root, std::span<const long long> path) {
    dTHX;
    SV* current = root.get();
    for (long long index : path) {
        AV* av = list_behind(current);
        if (!av || index < 0) return std::nullopt;
        SV** entry = av_fetch(av, static_cast<SSize_t>(index), 0);
        if (!entry) return std::nullopt;
        current = *entry;
    }
    return Value::copy_of(current);
}

void store(const Value& root, std::span<const long long> path, const Value& value) {
    dTHX;
    AV* av = list_behind(root.get());
    if (!av || path.empty()) return;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        SSize_t index = static_cast<SSize_t>(path[i]);
        SV** entry = av_fetch(av, index, 0);
        AV* next = entry ? list_behind(*entry) : nullptr;
        if (!next) {
            // newRV_noinc hands the new list's only count to the reference, and the cell takes the
            // reference, so the list lives exactly as long as the cell.
            next = newAV();
            av_store(av, index, newRV_noinc(reinterpret_cast<SV*>(next)));
        }
        av = next;
    }
    SV* copy = copy_of(value);
    // When av_store does not take the scalar, the copy is dropped here so that it is not leaked.
    if (!av_store(av, static_cast<SSize_t>(path.back()), copy)) SvREFCNT_dec(copy);
}

std::optional<long long> length(const Value& root) {
    dTHX;
    AV* av = list_behind(root.get());
    if (!av) return std::nullopt;
    return static_cast<long long>(av_count(av));
}

// av_push owns each copy, and the reference holds the list's only count, so freeing the returned
// Value frees the whole list.
Value list_of(const std::vector<Value>& items) {
    dTHX;
    AV* av = newAV();
    for (const Value& item : items) av_push(av, copy_of(item));
    return Value::adopt(newRV_noinc(reinterpret_cast<SV*>(av)));
}

}  // namespace fdc::lists
