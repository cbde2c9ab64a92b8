// Where a component of one most-derived kind holds a searched kind (a class it derives from, or an
// interface it implements): found with one dynamic_cast per pair and kept in a table, so component
// lookups by kind cost a table read instead of a cast per component.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class KindCasts {
 public:
  /// A number per searched kind, unique in the process (a kind may get two if two modules each
  /// keep their own copy of the template's number; each number then learns its own row).
  template <class T>
  static std::uint32_t SearchNumber() {
    static const std::uint32_t number = NextSearchNumber();
    return number;
  }

  /// `c` (of most-derived kind number `kind`) as a T, or nullptr when it is none.
  template <class T, class C>
  T* Cast(C* c, std::uint32_t kind, std::uint32_t search) {
    std::ptrdiff_t offset = kUncast;
    if (search < rows_.size() && kind < rows_[search].size()) offset = rows_[search][kind];
    if (offset == kUncast) {
      T* t = dynamic_cast<T*>(c);
      offset = t ? Address(t) - Address(c) : kNoMatch;
      Learn(search, kind, offset);
    }
    if (offset == kNoMatch) return nullptr;
    return static_cast<T*>(static_cast<void*>(Address(c) + offset));
  }

 private:
  static constexpr std::ptrdiff_t kNoMatch = PTRDIFF_MIN;
  static constexpr std::ptrdiff_t kUncast = PTRDIFF_MIN + 1;

  template <class P>
  static char* Address(P* p) {
    return static_cast<char*>(const_cast<void*>(static_cast<const void*>(p)));
  }
  static std::uint32_t NextSearchNumber();
  void Learn(std::uint32_t search, std::uint32_t kind, std::ptrdiff_t offset);

  std::vector<std::vector<std::ptrdiff_t>> rows_;  // [search number][kind number]
};

}  // namespace engine
