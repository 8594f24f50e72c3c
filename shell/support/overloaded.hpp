#pragma once
// An overload set of lambdas for std::visit. Written without a catch-all alternative, a visit
// over it fails to compile when the variant gains a type that no lambda takes, which is the point:
// every case is handled, or explicitly declared to do nothing.

namespace orvik {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace orvik
