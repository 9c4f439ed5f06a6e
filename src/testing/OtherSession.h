#pragma once
// Two users on one database, for the race tests of a screen fixture: the test's own
// session and another, user 3 "sara" with every right, made before each test and closed
// before the test's own session. PrepareOther readies it further (the shipped layouts,
// a terminal number) as the fixture's own session was readied.
//
//     class SalesRaces : public WithOtherSession<SalesTest> {
//         void PrepareOther(TScreenSession& other) override { InstallShippedLayouts(other); }
//     };
//     ... Race([&] { Ui().Click(f.btnSave); }, [&] { Other().Ui().Click(g.btnSave); });
#include <memory>

#include "testing/ScreenFixture.h"

namespace tallyra::testing {

template <class Base>
class WithOtherSession : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->IsSkipped()) return;
        other_ = std::make_unique<TScreenSession>(this->Session(), false);
        other_->LoginStaff({}, 3, "sara");
        PrepareOther(*other_);
    }
    void TearDown() override {
        other_.reset();
        Base::TearDown();
    }
    virtual void PrepareOther(TScreenSession&) {}
    TScreenSession& Other() { return *other_; }

private:
    std::unique_ptr<TScreenSession> other_;
};

}  // namespace tallyra::testing
