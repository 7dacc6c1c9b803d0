// QueryInterface, the whole query in one call: null for a null object and for a face not provided,
// errors inside the question reported and read as "not provided", GetInterface's exceptions passed
// out after a yes.
#include <stdexcept>

#include <gtest/gtest.h>

#include <regioncatalog/InterfaceQuery.h>

#include "fixtures/UnexpectedErrorHandlers.h"

namespace rctest {
namespace {

using Kvr::SupportedInterface::InterfaceID;
using Kvr::SupportedInterface::InterfaceIdOf;
using Kvr::SupportedInterface::InterfacePointer;
using Kvr::SupportedInterface::ISupportedInterface;
using Kvr::SupportedInterface::QueryInterface;
using Kvr::SupportedInterface::UnknownInterface;

struct IWanted {
    virtual ~IWanted() {}
};

// An object whose answers to the query are set by each test.
class ScriptedObject final : public ISupportedInterface, public IWanted {
public:
    enum class Answer { Provides, Refuses, QuestionThrows, FetchThrows };
    explicit ScriptedObject(Answer answer) : answer(answer) {}

    bool Supports(const InterfaceID& id) const override {
        if (answer == Answer::QuestionThrows) throw std::runtime_error("broken question");
        return id == InterfaceIdOf<IWanted>() && answer != Answer::Refuses;
    }
    InterfacePointer GetInterface(const InterfaceID& id) override {
        ++fetches;
        if (answer == Answer::FetchThrows || id != InterfaceIdOf<IWanted>()) throw UnknownInterface(id);
        return {&InterfaceIdOf<IWanted>(), static_cast<IWanted*>(this)};
    }
    int fetches = 0;

private:
    Answer answer;
};

TEST(QueryInterface, AnswersTheFaceOrNullAndLetsFetchErrorsOut) {
    UnexpectedErrorCounter errors;
    EXPECT_EQ(QueryInterface<IWanted>(nullptr), nullptr);

    ScriptedObject provides(ScriptedObject::Answer::Provides);
    EXPECT_EQ(QueryInterface<IWanted>(&provides), static_cast<IWanted*>(&provides));

    ScriptedObject refuses(ScriptedObject::Answer::Refuses);
    EXPECT_EQ(QueryInterface<IWanted>(&refuses), nullptr);
    EXPECT_EQ(refuses.fetches, 0);
    EXPECT_EQ(errors.Count(), 0);

    ScriptedObject questionThrows(ScriptedObject::Answer::QuestionThrows);
    EXPECT_EQ(QueryInterface<IWanted>(&questionThrows), nullptr);
    EXPECT_EQ(questionThrows.fetches, 0);
    EXPECT_EQ(errors.Count(), 1);

    ScriptedObject fetchThrows(ScriptedObject::Answer::FetchThrows);
    EXPECT_THROW(QueryInterface<IWanted>(&fetchThrows), UnknownInterface);
    EXPECT_EQ(errors.Count(), 1);
}

}  // namespace
}  // namespace rctest
