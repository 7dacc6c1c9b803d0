// Interface identities: one accessor object per type and module, keys that mean "the same type"
// across the test program, the library and a peer module, the refusal exception, and the hook that
// hears of exceptions an interface query swallows.
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <regioncatalog/RegionCatalogInterfaces.h>
#include <regioncatalog/regioncatalog.h>

#include "IdentityPeer.h"
#include "Region.h"
#include "RegionCatalog.h"
#include "fixtures/ImportedCatalog.h"
#include "fixtures/LibraryNames.h"
#include "fixtures/RecordingMeshRegion.h"
#include "fixtures/UnexpectedErrorHandlers.h"

namespace rctest {
namespace {

// The peer module has a type of this very name, also of internal linkage: a different type.
class ModulePrivate {};

using identity_peer::IdentifiedType;
using identity_peer::PeerIdentityOf;

// Which of the library's objects hands out its accessor object for a type.
enum class LibraryFace { Catalog, Region, None };

// One type as the three modules know it: the accessor built into this program, the value that
// selects the type in the peer module, and the library object that can answer for it.
struct TypeRow {
    const char* name;
    // The accessor itself is kept rather than its result, so that a test can call it repeatedly
    // and compare the objects it returns.
    const InterfaceID& (*local)();
    IdentifiedType peer;
    LibraryFace library;
};

// IResultCatalog is the one row with LibraryFace::None: neither the library's catalog nor its
// region provides it, so the tests compare only this program and the peer for that type.
const TypeRow kIdentifiedTypes[] = {
    {"IRegion", &InterfaceIdOf<IRegion>, IdentifiedType::IRegion, LibraryFace::Region},
    {"IRegionInfo", &InterfaceIdOf<IRegionInfo>, IdentifiedType::IRegionInfo, LibraryFace::Region},
    {"IRegionCatalog", &InterfaceIdOf<IRegionCatalog>, IdentifiedType::IRegionCatalog, LibraryFace::Catalog},
    {"IRegionCatalogAuxiliary", &InterfaceIdOf<IRegionCatalogAuxiliary>, IdentifiedType::IRegionCatalogAuxiliary,
     LibraryFace::Catalog},
    {"IRegionCatalogWriteable", &InterfaceIdOf<IRegionCatalogWriteable>, IdentifiedType::IRegionCatalogWriteable,
     LibraryFace::Catalog},
    {"IResultCatalog", &InterfaceIdOf<IResultCatalog>, IdentifiedType::IResultCatalog, LibraryFace::None},
    {"IMesh", &InterfaceIdOf<IMesh>, IdentifiedType::IMesh, LibraryFace::Region},
    {"IMeshAuxiliary", &InterfaceIdOf<IMeshAuxiliary>, IdentifiedType::IMeshAuxiliary, LibraryFace::Region},
    {"IMeshBulkNodeAuxiliary", &InterfaceIdOf<IMeshBulkNodeAuxiliary>, IdentifiedType::IMeshBulkNodeAuxiliary,
     LibraryFace::Region},
    {"IMeshBulkElementAuxiliary", &InterfaceIdOf<IMeshBulkElementAuxiliary>, IdentifiedType::IMeshBulkElementAuxiliary,
     LibraryFace::Region},
    {"CKORVANRegionCatalog", &InterfaceIdOf<CKORVANRegionCatalog>, IdentifiedType::CKORVANRegionCatalog,
     LibraryFace::Catalog},
    {"CKORVANRegion", &InterfaceIdOf<CKORVANRegion>, IdentifiedType::CKORVANRegion, LibraryFace::Region},
};
// A type added to the peer's list without a row here stops the build. Only the number is compared,
// so a row entered twice in place of another would pass.
static_assert(sizeof(kIdentifiedTypes) / sizeof(kIdentifiedTypes[0]) == identity_peer::kIdentifiedTypeCount,
              "one row per identified type");

TEST(InterfaceIdentity, AccessorBuildsOneObjectPerType) {
    for (const TypeRow& row : kIdentifiedTypes) {
        SCOPED_TRACE(row.name);
        const InterfaceID& first = row.local();
        // Addresses are compared, not values: two accessor objects with equal keys would be equal
        // under == and hide a second object.
        EXPECT_EQ(&row.local(), &first);
        EXPECT_EQ(row.local().Key(), first.Key());
    }
}

// Takes the 12 types in all 144 ordered pairs, so == and != are checked in both directions and
// also for a type against itself. Whether a pair is the same type follows from the address of its
// row.
TEST(InterfaceIdentity, KeysAreEqualExactlyForTheSameType) {
    for (const TypeRow& a : kIdentifiedTypes) {
        for (const TypeRow& b : kIdentifiedTypes) {
            SCOPED_TRACE(std::string(a.name) + " against " + b.name);
            const bool same = &a == &b;
            EXPECT_EQ(a.local().Key() == b.local().Key(), same);
            EXPECT_EQ(a.local() == b.local(), same);
            EXPECT_EQ(a.local() != b.local(), !same);
        }
    }
}

// The library's catalog and a region of it whose mesh offers every face, so that between them they
// hand out the library's accessor object of every type but IResultCatalog.
class LibraryIdentities : public ImportedCatalog {
protected:
    void SetUp() override {
        // The mesh must be on the node before the import, which reads it then. Set later, it would
        // not reach the region, and the region would refuse the mesh faces that the table expects
        // of it.
        tree.Root().SetMesh(&mesh);
        ASSERT_NO_FATAL_FAILURE(Import(tree.Root(), 1));
    }

    // Answers null for LibraryFace::None, so callers have to test the result before using it. The
    // objects exist only once SetUp has run.
    ISupportedInterface* ObjectOf(LibraryFace face) {
        switch (face) {
            case LibraryFace::Catalog:
                return AsCatalog(catalog);
            case LibraryFace::Region:
                return region;
            case LibraryFace::None:
                break;
        }
        return nullptr;
    }

    FullMesh mesh;
    RecordingTree tree{"1:3"};
};

TEST_F(LibraryIdentities, ThreeModulesAgreeOnEveryKey) {
    for (const TypeRow& row : kIdentifiedTypes) {
        SCOPED_TRACE(row.name);
        const InterfaceID& local = row.local();
        const InterfaceID& peer = PeerIdentityOf(row.peer);
        EXPECT_EQ(&PeerIdentityOf(row.peer), &peer) << "the peer's accessor builds one object too";
        EXPECT_NE(&peer, &local) << "each module has accessor objects of its own";
        EXPECT_EQ(peer.Key(), local.Key());
        EXPECT_TRUE(peer == local);
        EXPECT_FALSE(peer != local);

        ISupportedInterface* object = ObjectOf(row.library);
        if (object == nullptr) continue;
        // The query passes this program's identity, but the answer carries the identity object of
        // the library. That is how the test gets hold of the third module's accessor object
        // without calling the accessor there.
        const InterfaceID* library = object->GetInterface(local).id;
        EXPECT_NE(library, &local);
        EXPECT_NE(library, &peer);
        EXPECT_EQ(library->Key(), local.Key());
        EXPECT_TRUE(*library == peer);
        // Asking with the peer's identity has to work just as well: the library must match by key,
        // since the peer's object has an address it does not know.
        EXPECT_TRUE(object->Supports(peer));
        EXPECT_EQ(object->GetInterface(peer).id, library) << "answered with its own accessor, not the one asked";
    }
}

TEST_F(LibraryIdentities, DistinctTypesHaveDistinctKeysAcrossModules) {
    for (const TypeRow& a : kIdentifiedTypes) {
        for (const TypeRow& b : kIdentifiedTypes) {
            // A type against itself is left out, as equal keys are right there.
            if (&a == &b) continue;
            SCOPED_TRACE(std::string(a.name) + " against " + b.name);
            EXPECT_NE(PeerIdentityOf(a.peer).Key(), b.local().Key());
            EXPECT_TRUE(PeerIdentityOf(a.peer) != b.local());
            ISupportedInterface* object = ObjectOf(a.library);
            if (object != nullptr) {
                // Asks for the row's own type, which this object provides, so the call does not
                // throw and yields the library's identity of `a` to hold against `b`.
                EXPECT_NE(object->GetInterface(a.local()).id->Key(), b.local().Key());
            }
        }
    }
}

// The peer module defines a function of this very name, also of internal linkage, with a class of
// the same name inside.
static const InterfaceID& FunctionLocalIdentity() {
    // A class defined inside a function of internal linkage belongs to this module alone, so a
    // like-named class in the peer is another type.
    class Local {};
    return InterfaceIdOf<Local>();
}

TEST(InterfaceIdentity, TypesOfInternalLinkageDifferBetweenModulesWhateverTheirName) {
    struct Case {
        const char* name;
        const InterfaceID& (*local)();
        const InterfaceID& (*peer)();
    };
    const Case cases[] = {
        {"in an unnamed namespace", &InterfaceIdOf<ModulePrivate>, &identity_peer::PeerPrivateIdentity},
        {"local to a function of internal linkage", &FunctionLocalIdentity, &identity_peer::PeerFunctionLocalIdentity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InterfaceID& local = c.local();
        const InterfaceID& peer = c.peer();
        EXPECT_EQ(&c.peer(), &peer);
        EXPECT_EQ(c.local().Key(), local.Key());
        // The names are spelled alike in both modules, so keys derived from the name alone would
        // come out equal here.
        EXPECT_NE(peer.Key(), local.Key());
        // A private type must not take the key of a shared type either, seen from this module or
        // from the peer.
        for (const TypeRow& row : kIdentifiedTypes) {
            SCOPED_TRACE(row.name);
            EXPECT_NE(local.Key(), row.local().Key());
            EXPECT_NE(peer.Key(), row.local().Key());
        }
    }
    // The two private types of this module also need keys that differ from each other.
    EXPECT_NE(InterfaceIdOf<ModulePrivate>().Key(), FunctionLocalIdentity().Key());
}

// In names mangled by the Itanium C++ ABI, an L before a length can mark internal linkage, but the
// same characters also occur in ordinary names. L2Cache is written 7L2Cache, where L2 is part of
// the identifier, and URL::Path contains 3URL4Path, where L4 joins the end of one name to the
// length of the next. These types are shared, so their keys must agree between modules; taken for
// private ones, they would get a key per module.
TEST(InterfaceIdentity, TypesOfExternalLinkageAgreeBetweenModulesWhatTheirNameHolds) {
    using identity_peer::SharedType;
    struct Case {
        const char* name;
        const InterfaceID& local;
        SharedType peer;
    };
    const Case cases[] = {
        {"a global name that starts with 'L' and digits", InterfaceIdOf<::L2Cache>(), SharedType::GlobalL2Cache},
        {"a global name that holds 'L' and digits", InterfaceIdOf<::SharedL2Name>(), SharedType::GlobalSharedL2Name},
        {"'L' and digits inside an identifier", InterfaceIdOf<SharedL2Name>(), SharedType::SharedL2Name},
        {"an identifier ending in 'L' before another", InterfaceIdOf<URL::Path>(), SharedType::UrlPath},
        {"'L' and digits after a substitution", InterfaceIdOf<Box<L2Info>>(), SharedType::BoxOfL2Info},
        {"'L' and digits after a built-in type", InterfaceIdOf<Box<int, ::L2Cache>>(), SharedType::BoxOfIntAndL2Cache},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InterfaceID& peer = identity_peer::PeerSharedIdentity(c.peer);
        EXPECT_NE(&peer, &c.local);
        EXPECT_EQ(peer.Key(), c.local.Key());
        // Agreement between modules would also hold if all these types shared one key, so the keys
        // are compared with each other too.
        for (const Case& other : cases) {
            if (&other == &c) continue;
            EXPECT_NE(other.local.Key(), c.local.Key()) << other.name;
        }
    }
}

// What the library's objects throw when they refuse an identity, caught here.
class LibraryRefusals : public LibraryIdentities {
protected:
    struct Refusal {
        const char* name;
        LibraryFace face;
        const InterfaceID& asked;
    };
    // Built with the fixture, before SetUp has imported anything. That works because a row holds
    // only identities and a LibraryFace; the object itself is looked up by ObjectOf when a test
    // runs.
    const Refusal refusals[4] = {
        {"catalog asked for IRegion", LibraryFace::Catalog, InterfaceIdOf<IRegion>()},
        {"catalog asked for the peer's IRegionInfo", LibraryFace::Catalog, PeerIdentityOf(IdentifiedType::IRegionInfo)},
        {"region asked for IRegionCatalog", LibraryFace::Region, InterfaceIdOf<IRegionCatalog>()},
        {"region asked for IResultCatalog", LibraryFace::Region, InterfaceIdOf<IResultCatalog>()},
    };
};

TEST_F(LibraryRefusals, CaughtAsUnknownInterfaceBuiltFromTheIdentityAsked) {
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        try {
            ObjectOf(r.face)->GetInterface(r.asked);
            ADD_FAILURE() << "GetInterface provided a refused identity";
        } catch (const UnknownInterface& error) {
            // The exception carries the key of the identity asked for. In the row that uses the
            // peer's IRegionInfo this is the same number as this program's own key for that type.
            EXPECT_EQ(error.InterfaceKey(), r.asked.Key());
        }
    }
}

TEST_F(LibraryRefusals, CaughtAsStdException) {
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        try {
            ObjectOf(r.face)->GetInterface(r.asked);
            ADD_FAILURE() << "GetInterface provided a refused identity";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), "interface not provided");
            // The object is thrown in the library and examined here, so the cast succeeds only if
            // both modules agree on the type information of UnknownInterface.
            EXPECT_NE(dynamic_cast<const UnknownInterface*>(&error), nullptr) << "a refusal is an UnknownInterface";
        }
    }
}

TEST_F(LibraryRefusals, CopiesKeepTheRefusedIdentity) {
    // Starts with the key of another interface, so the last check can pass only if the assignment
    // replaced it. If nothing was thrown, the IMesh key would remain and that check would fail
    // too.
    UnknownInterface assigned(InterfaceIdOf<IMesh>());
    try {
        ObjectOf(LibraryFace::Catalog)->GetInterface(InterfaceIdOf<IRegionInfo>());
        ADD_FAILURE() << "GetInterface provided a refused identity";
    } catch (const UnknownInterface& error) {
        const UnknownInterface copy(error);
        EXPECT_EQ(copy.InterfaceKey(), InterfaceIdOf<IRegionInfo>().Key());
        EXPECT_STREQ(copy.what(), error.what());
        assigned = copy;
    }
    // The caught exception and its first copy are gone by now, so the assigned one has to hold the
    // key by itself.
    EXPECT_EQ(assigned.InterfaceKey(), InterfaceIdOf<IRegionInfo>().Key());
}

// What the unexpected-error handler saw of the exception current while it ran.
enum class Seen { Nothing, RuntimeError, Refusal, BadRegion, Int, Other };

struct HandlerLog {
    int calls = 0;
    Seen seen = Seen::Nothing;
};
// A handler is a plain function without arguments, so what it sees has to be left in a variable at
// namespace scope.
HandlerLog handlerLog;

void RecordCurrentException() {
    ++handlerLog.calls;
    const std::exception_ptr current = std::current_exception();
    // With no exception being handled, the call is still counted but Seen::Nothing is recorded,
    // which tells a handler run too late, after the catch block, from one not run at all.
    if (!current) {
        handlerLog.seen = Seen::Nothing;
        return;
    }
    // Throwing the exception again is the way to learn its type. The first clause that fits wins,
    // so a type derived from one named further up would be logged as that one. The last clause
    // takes the rest, so nothing leaves the handler.
    try {
        std::rethrow_exception(current);
    } catch (const std::runtime_error&) {
        handlerLog.seen = Seen::RuntimeError;
    } catch (const UnknownInterface&) {
        handlerLog.seen = Seen::Refusal;
    } catch (const badRegionException&) {
        handlerLog.seen = Seen::BadRegion;
    } catch (int) {
        handlerLog.seen = Seen::Int;
    } catch (...) {
        handlerLog.seen = Seen::Other;
    }
}
// These two serve only as distinct addresses for the test of what installing a handler returns.
void FirstHandler() {}
void SecondHandler() {}

// Installs RecordCurrentException over an empty log for its scope.
class RecordingHandler {
public:
    // The member `scope` is initialised before this body runs, so the log is emptied once the
    // handler is in place, and each new scope counts from zero.
    RecordingHandler() { handlerLog = HandlerLog(); }

private:
    ScopedUnexpectedErrorHandler scope{RecordCurrentException};
};

// A queryable object whose Supports answers, or throws what it is told to.
class ScriptedQuery final : public ISupportedInterface {
public:
    explicit ScriptedQuery(Seen throws, bool answer = false) : throws(throws), answer(answer) {}

    bool Supports(const InterfaceID& id) const override {
        // Stored before the switch, so the key can be read even when the query throws. Supports is
        // const, hence the mutable field.
        askedKey = id.Key();
        switch (throws) {
            case Seen::RuntimeError:
                throw std::runtime_error("query failed");
            case Seen::Refusal:
                throw UnknownInterface(id);
            case Seen::BadRegion:
                throw badRegionException();
            case Seen::Int:
                throw 42;
            case Seen::Nothing:
            case Seen::Other:
                break;
        }
        return answer;
    }
    // Refuses whatever is asked, even where Supports answers true, so a test can use this object
    // only for its Supports.
    InterfacePointer GetInterface(const InterfaceID& id) override { throw UnknownInterface(id); }

    mutable std::uintptr_t askedKey = 0;

private:
    Seen throws;
    bool answer;
};

// Each call returns what the call before it installed. After nullptr the answer is nullptr and not
// some default function, and installing the same handler twice returns that handler.
TEST(UnexpectedErrorHandler, InstallingAnswersThePreviousHandler) {
    const ScopedUnexpectedErrorHandler scope(FirstHandler);
    EXPECT_EQ(KvrSetUnexpectedErrorHandler(SecondHandler), &FirstHandler);
    EXPECT_EQ(KvrSetUnexpectedErrorHandler(nullptr), &SecondHandler);
    EXPECT_EQ(KvrSetUnexpectedErrorHandler(FirstHandler), nullptr);
    EXPECT_EQ(KvrSetUnexpectedErrorHandler(FirstHandler), &FirstHandler);
}

TEST(UnexpectedErrorHandler, QueryReportsWhatItSwallowsWhileItIsCurrent) {
    struct Case {
        const char* name;
        Seen thrown;
    };
    const Case cases[] = {
        {"std::runtime_error", Seen::RuntimeError},
        {"UnknownInterface", Seen::Refusal},
        {"badRegionException", Seen::BadRegion},
        {"an int, no std::exception", Seen::Int},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordingHandler scope;
        // The object is set to answer true, so the false expected below can only come from the
        // exception and not from the scripted answer.
        const ScriptedQuery object(c.thrown, true);
        EXPECT_FALSE(SupportsInterface<IRegionInfo>(&object));
        EXPECT_EQ(object.askedKey, InterfaceIdOf<IRegionInfo>().Key());
        EXPECT_EQ(handlerLog.calls, 1);
        // Equal only if the handler ran while the exception was still being handled; afterwards it
        // would have recorded Seen::Nothing.
        EXPECT_EQ(handlerLog.seen, c.thrown);
    }
}

// Both answers pass through unchanged. A false without an exception is an ordinary answer and must
// not be reported as an error.
TEST(UnexpectedErrorHandler, QueryThatAnswersCallsNoHandler) {
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "answers true" : "answers false");
        const RecordingHandler scope;
        const ScriptedQuery object(Seen::Nothing, answer);
        EXPECT_EQ(SupportsInterface<IMesh>(&object), answer);
        EXPECT_EQ(object.askedKey, InterfaceIdOf<IMesh>().Key());
        EXPECT_EQ(handlerLog.calls, 0);
    }
}

TEST(UnexpectedErrorHandler, NullRestoresTheDefaultThatDoesNothing) {
    const RecordingHandler scope;
    // Replaces the recording handler installed just above, so a count of zero at the end shows
    // that null really took it out of use.
    KvrSetUnexpectedErrorHandler(nullptr);
    const ScriptedQuery object(Seen::RuntimeError);
    EXPECT_FALSE(SupportsInterface<IRegionInfo>(&object));
    try {
        throw std::runtime_error("caught here");
    } catch (...) {
        // Called directly inside a catch block, as a swallowing query would do. Reaching the last
        // check shows that the default neither throws again nor ends the program.
        Kvr::SupportedInterface::internal::HandleUnexpectedError();
    }
    EXPECT_EQ(handlerLog.calls, 0);
}

}  // namespace
}  // namespace rctest
