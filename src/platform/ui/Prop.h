#pragma once
// A widget property that reads like a field and, when assigned a different value, marks its
// widget for the next answer to the browser:
//     lblTotal.Caption = "12.50";   btnSave.Enabled = false;   if (chkAll.Checked) ...
#include <utility>

namespace tallyra::ui {

class TUniControl;
void TouchControl(TUniControl* control);

template <class T>
class Prop {
public:
    explicit Prop(TUniControl* owner, T initial = T{}) : owner_(owner), value_(std::move(initial)) {}
    Prop(const Prop&) = delete;
    Prop& operator=(const Prop& other) { return *this = T(other.value_); }

    Prop& operator=(T value) {
        if (!(value_ == value)) {
            value_ = std::move(value);
            TouchControl(owner_);
        }
        return *this;
    }
    operator const T&() const { return value_; }
    const T& operator()() const { return value_; }
    const T* operator->() const { return &value_; }

    friend bool operator==(const Prop& a, const T& b) { return a.value_ == b; }
    friend bool operator!=(const Prop& a, const T& b) { return !(a.value_ == b); }

private:
    TUniControl* owner_;
    T value_;
};

}  // namespace tallyra::ui
