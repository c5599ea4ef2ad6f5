#pragma once

// The list rule every delegate follows: the manager fills a local list of
// entity references first; when that fails the caller's vector is left as
// it was, otherwise it is replaced by one item per entity, in order.

#include <vector>

namespace orka6300 {
namespace detail {

template <class Ref, class Out, class Make>
bool FillList(bool ok, const std::vector<Ref>& refs, std::vector<Out>& out, Make make)
{
    if (!ok)
        return false;
    out.clear();
    out.reserve(refs.size());
    for (const Ref& ref : refs)
        out.push_back(make(ref));
    return true;
}

} // namespace detail
} // namespace orka6300
