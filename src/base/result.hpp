#pragma once
// A value, or the text of why there is none. The names are std::expected's, so
// moving to it is a rename; it is not used yet because the fuzz build's standard
// library cannot compile <expected> in C++20.
//
// A failure is made only by fail(): a Result never comes from a bare string or an
// empty optional, so code written for "an optional error text" (truthy on failure)
// does not compile against it.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace pellora {

class Failure {
  public:
    const std::string& error() const& { return text_; }
    std::string&& error() && { return std::move(text_); }

  private:
    explicit Failure(std::string text) : text_(std::move(text)) {}
    friend Failure fail(std::string text);
    std::string text_;
};

// The one way to say "failed, and why".
inline Failure fail(std::string text) {
    return Failure(std::move(text));
}

namespace result_detail {
[[noreturn]] inline void no_value(const std::string& error) {
    throw std::logic_error("value() of a failed result: " + error);
}

// What may stand for a Result's value: never a Failure, whose text is no value.
template <class U, class T, class R>
concept value_of =
    !std::is_same_v<std::remove_cvref_t<U>, R> &&
    !std::is_same_v<std::remove_cvref_t<U>, Failure> && std::is_constructible_v<T, U&&>;
}  // namespace result_detail

template <class T = void>
class Result {
  public:
    Result() requires std::is_default_constructible_v<T> : state_(std::in_place_index<0>) {}
    template <class U = T>
    requires result_detail::value_of<U, T, Result>
    explicit(!std::is_convertible_v<U&&, T>) Result(U&& value)
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure).error()) {}

    bool has_value() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    // value() of a failure throws, as std::expected's does, but a std::logic_error
    // that names the failure; * and -> of a failure throw std::bad_variant_access.
    T& value() & {
        checked();
        return std::get<0>(state_);
    }
    const T& value() const& {
        checked();
        return std::get<0>(state_);
    }
    T&& value() && {
        checked();
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return std::get<0>(state_); }
    const T& operator*() const& { return std::get<0>(state_); }
    T&& operator*() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return std::addressof(std::get<0>(state_)); }
    const T* operator->() const { return std::addressof(std::get<0>(state_)); }
    const std::string& error() const& { return std::get<1>(state_); }
    std::string&& error() && { return std::get<1>(std::move(state_)); }

    template <class U>
    T value_or(U&& fallback) const& {
        return has_value() ? **this : static_cast<T>(std::forward<U>(fallback));
    }
    template <class U>
    T value_or(U&& fallback) && {
        return has_value() ? std::move(**this) : static_cast<T>(std::forward<U>(fallback));
    }

  private:
    void checked() const {
        if (!has_value()) result_detail::no_value(error());
    }
    std::variant<T, std::string> state_;
};

// Success carries nothing; only a failure carries a text.
template <>
class Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : error_(std::move(failure).error()) {}

    bool has_value() const noexcept { return !error_; }
    explicit operator bool() const noexcept { return has_value(); }
    void value() const {
        if (error_) result_detail::no_value(*error_);
    }
    void operator*() const noexcept {}
    const std::string& error() const& { return error_.value(); }
    std::string&& error() && { return std::move(error_).value(); }

  private:
    std::optional<std::string> error_;
};

}  // namespace pellora
