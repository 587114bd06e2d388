/*
 * Records bindings, turns them into objects and later takes everything down. A lookup walks from a
 * container up through its parents, finds a binding by type and id, and either returns its cached
 * object or creates it, which may re-enter the lookup for dependencies. Objects under construction
 * sit on one stack in the outermost container, which serves both cycle detection and error
 * messages. Bindings come first, then a single Build, and Dispose closes the container for good.
 */
#include "platform/di/Container.h"

#include <algorithm>
#include <unordered_set>

#include "platform/engine/FrameLoop.h"

namespace platform::di {
namespace {

std::string Describe(const std::type_info& type, std::string_view id) {
    std::string text = TypeName(type);
    if (!id.empty()) text += " with id \"" + std::string(id) + "\"";
    return text;
}

std::string NameOf(const detail::Binding& binding) {
    return binding.concreteName.empty() ? std::string("a binding with no concrete type")
                                        : binding.concreteName;
}

}  // namespace

Container::~Container() {
    Dispose();
}

detail::Binding& Container::AddBinding(std::vector<std::type_index> contracts) {
    CheckOpen("bind");
    if (built_) throw DiError("Cannot bind: the container is already built");
    auto binding = std::make_unique<detail::Binding>();
    for (const auto& type : contracts) {
        binding->contracts.push_back(detail::Contract{type, nullptr});
        // The index keeps raw pointers. They stay valid while bindings_ grows because each binding
        // is allocated separately.
        byContract_[type].push_back(binding.get());
    }
    bindings_.push_back(std::move(binding));
    return *bindings_.back();
}

// The contract pointers lead into the binding's own vector, which To<>() replaces, so use them at
// once and do not store them. An empty id matches only bindings without an id.
std::vector<std::pair<detail::Binding*, const detail::Contract*>> Container::Matches(
    const std::type_info& type, std::string_view id) {
    std::vector<std::pair<detail::Binding*, const detail::Contract*>> found;
    auto it = byContract_.find(std::type_index(type));
    if (it == byContract_.end()) return found;
    for (detail::Binding* binding : it->second) {
        if (binding->id != id) continue;
        for (const auto& contract : binding->contracts) {
            if (contract.type == std::type_index(type)) {
                found.emplace_back(binding, &contract);
                break;
            }
        }
    }
    return found;
}

void* Container::ResolveRaw(const std::type_info& type, std::string_view id, bool required) {
    for (Container* c = this; c; c = c->parent_) {
        c->CheckOpen("resolve");
        auto matches = c->Matches(type, id);
        if (matches.empty()) continue;
        if (matches.size() > 1) {
            throw DiError(std::to_string(matches.size()) + " bindings of " + Describe(type, id) +
                          " in one container; a single resolve needs exactly one");
        }
        // Creation runs in the container that holds the binding, not the one that was asked. A
        // parent's object therefore gets its dependencies from the parent upwards, even if the
        // child binds the same types.
        return c->Produce(*matches.front().first, *matches.front().second);
    }
    // Only a missing binding gives null to an optional lookup; an ambiguous one or a failed
    // creation still throws.
    if (!required) return nullptr;
    std::string message = "No binding of " + Describe(type, id);
    const std::string chain = Chain();
    if (!chain.empty()) message += ", needed by " + chain;
    throw DiError(message);
}

std::vector<void*> Container::ResolveAllRaw(const std::type_info& type) {
    std::vector<void*> all;
    for (Container* c = this; c; c = c->parent_) {
        c->CheckOpen("resolve");
        for (auto& [binding, contract] : c->Matches(type, {})) all.push_back(c->Produce(*binding, *contract));
    }
    return all;
}

void* Container::Produce(detail::Binding& binding, const detail::Contract& contract) {
    void* object = Materialise(binding);
    // The cast is null until To<>() runs, but a source can only be chosen after that, and
    // Materialise throws when there is no source.
    return contract.cast(object);
}

void* Container::Materialise(detail::Binding& binding) {
    using State = detail::Binding::State;
    if (binding.state == State::Ready) return binding.object;
    // Shared through the root so that a chain going from a child's object into a parent's is
    // reported whole.
    auto& stack = Root().building_;
    if (binding.state == State::Creating) {
        std::string loop;
        // Starts at the first entry of this binding, leaving out whoever led into the loop. With
        // A, B, C on the stack and C asking for B, the message reads "B -> C -> B".
        for (auto at = std::find(stack.begin(), stack.end(), &binding); at != stack.end(); ++at) {
            loop += NameOf(**at) + " -> ";
        }
        throw CycleError("Dependency cycle: " + loop + NameOf(binding));
    }
    if (!binding.make) {
        throw DiError(NameOf(binding) + " is bound without a source (AsSingle, FromInstance or FromMethod)");
    }
    stack.push_back(&binding);
    binding.state = State::Creating;
    void* object = nullptr;
    try {
        object = binding.make(*this);
    } catch (...) {
        // Back to Empty, so a later resolve tries again and does not mistake the failed attempt
        // for a cycle.
        binding.state = State::Empty;
        stack.pop_back();
        throw;
    }
    stack.pop_back();
    if (!object) {
        binding.state = State::Empty;
        throw DiError("The method bound for " + NameOf(binding) + " gave nothing");
    }
    binding.object = object;
    binding.state = State::Ready;
    if (binding.lifecycle) binding.lifecycle(object, binding.init, binding.dispose);
    return object;
}

void Container::Build() {
    CheckOpen("build");
    if (built_) throw DiError("The container is already built");
    // Set before any constructor or InjectFields runs, so none of them can add a binding while the
    // loops below walk bindings_. A Build that throws cannot be repeated.
    built_ = true;
    for (const auto& binding : bindings_) {
        if (!binding->make) {
            throw DiError(NameOf(*binding) +
                          " is bound without a source (AsSingle, FromInstance or FromMethod)");
        }
    }
    std::unordered_set<void*> injected;
    for (const auto& binding : bindings_) {
        // One object bound by two statements is injected once. Injection may itself resolve, and
        // so create, other objects before the next loop reaches them.
        if (binding->inject && injected.insert(binding->object).second)
            binding->inject(*this, binding->object);
    }
    // Binding order, each with its dependencies first: whoever is needed exists before its user.
    for (const auto& binding : bindings_) {
        if (binding->nonLazy || binding->lifecycleType) Materialise(*binding);
    }
    std::unordered_set<IInitializable*> initialised;
    for (const auto& binding : bindings_) {
        // Goes by state, so a lazy object that was created as somebody's dependency is initialised
        // too.
        if (binding->state == detail::Binding::State::Ready && binding->init &&
            initialised.insert(binding->init).second) {
            binding->init->Initialize();
        }
    }
}

void Container::Dispose() {
    // The second flag stops a nested call made from inside some object's Dispose. Resolving still
    // works at that stage, because disposed_ is set only after the loop.
    if (disposed_ || tearingDown_) return;
    tearingDown_ = true;
    // Everything is still alive while any Dispose runs; one failing does not stop the others.
    std::unordered_set<IDisposable*> disposed;
    for (const auto& binding : bindings_) {
        if (binding->state != detail::Binding::State::Ready || !binding->dispose) continue;
        if (!disposed.insert(binding->dispose).second) continue;
        IDisposable* target = binding->dispose;
        const std::string what = "Dispose of " + NameOf(*binding);
        engine::RunLogged([target] { target->Dispose(); }, what.c_str());
    }
    disposed_ = true;
    // Newest first, so nothing is freed before an object built on it.
    while (!owned_.empty()) {
        // Taken off the list before it is destroyed, so the vector is already consistent while the
        // object's destructor runs.
        auto last = std::move(owned_.back());
        owned_.pop_back();
        last.reset();
    }
    // The index points into bindings_, so it goes first.
    byContract_.clear();
    bindings_.clear();
}

void Container::CheckOpen(const char* what) const {
    if (disposed_) throw DiError(std::string("Cannot ") + what + ": the container is disposed");
}

Container& Container::Root() {
    Container* c = this;
    while (c->parent_) c = c->parent_;
    return *c;
}

std::string Container::Chain() {
    std::string chain;
    for (const detail::Binding* binding : Root().building_) {
        if (!chain.empty()) chain += " -> ";
        chain += NameOf(*binding);
    }
    return chain;
}

}  // namespace platform::di
