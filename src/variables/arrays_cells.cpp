// Nested Perl lists behind FDC arrays: walking and filling them by path.
#include "variables/arrays_cells.hpp"

#include "embed/perl.hpp"
#include "embed/shared_vars.hpp"

namespace fdc::cells {
namespace {

AV* list_behind(SV* sv) {
    if (sv && SvROK(sv) && SvTYPE(SvRV(sv)) == SVt_PVAV) return reinterpret_cast<AV*>(SvRV(sv));
    return nullptr;
}

}  // namespace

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

void store(std::string_view name, std::span<const long long> path, const Value& value) {
    dTHX;
    Value root = shared::var_get(name);
    if (!root.is_array_ref()) {
        root = list_of({});
        shared::var_set(name, root);  // a copy of the reference: the same list
    }
    AV* av = list_behind(root.get());
    if (path.empty()) return;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        SSize_t index = static_cast<SSize_t>(path[i]);
        SV** entry = av_fetch(av, index, 0);
        AV* next = entry ? list_behind(*entry) : nullptr;
        if (!next) {
            next = newAV();
            av_store(av, index, newRV_noinc(reinterpret_cast<SV*>(next)));
        }
        av = next;
    }
    SV* copy = value.get() ? newSVsv(value.get()) : newSV(0);
    if (!av_store(av, static_cast<SSize_t>(path.back()), copy)) SvREFCNT_dec(copy);
}

Value list_of(const std::vector<Value>& items) {
    dTHX;
    AV* av = newAV();
    for (const Value& item : items) av_push(av, item.get() ? newSVsv(item.get()) : newSV(0));
    return Value::adopt(newRV_noinc(reinterpret_cast<SV*>(av)));
}

Value placeholder(int depth) {
    Value cell = Value::text("fdcDefault");
    for (int level = 0; level < depth; ++level) cell = list_of({cell});
    return cell;
}

}  // namespace fdc::cells
