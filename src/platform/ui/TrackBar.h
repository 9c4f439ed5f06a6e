#pragma once
// A slider: a whole number from Min to Max that the user drags, horizontal or vertical.
#include <functional>

#include "platform/ui/Control.h"

namespace tallyra::ui {

class TUniTrackBar : public TUniControl {
public:
    explicit TUniTrackBar(TUniControl& parent, std::string name = {});
    Prop<int> Min{this, 0}, Max{this, 10}, Position{this, 0};
    Prop<bool> Vertical{this, false};  // a vertical slider has Min at the top
    std::function<void()> OnChange;    // the user moved the slider

protected:
    void Describe(TDescription& p) const override;
    bool ApplyValue(const nlohmann::json& value) override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;
};

}  // namespace tallyra::ui
