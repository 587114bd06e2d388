#pragma once

#include <concepts>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/rx/FrameScheduler.h"
#include "platform/rx/Observable.h"

// Stream operators. Each takes a stream and gives a new cold stream; they compose with `|`:
//     clicks | rx::Where(pred) | rx::Select(fn)
// Every subscription keeps its own state. A subscription is owned by its upstream (the subject or
// frame work that feeds it); the returned Disposable only ends it, so dropping it ends nothing.
namespace platform::rx {

namespace detail {

template <class S>
struct IsObservable : std::false_type {};
template <class T>
struct IsObservable<Observable<T>> : std::true_type {};

}  // namespace detail

// Anything that can be used as a stream: an Observable, or a subject or property offering one.
template <class S>
concept StreamSource = detail::IsObservable<std::remove_cvref_t<S>>::value || requires(const S& s) {
    {s.AsObservable()};
};

template <StreamSource S>
auto ToObservable(const S& source) {
    if constexpr (detail::IsObservable<std::remove_cvref_t<S>>::value) {
        return source;
    } else {
        return source.AsObservable();
    }
}

template <StreamSource S>
using ValueOf = typename decltype(ToObservable(std::declval<const S&>()))::ValueType;

// Base of the operator objects that `|` applies.
struct OperatorTag {};

template <StreamSource S, class Op>
requires std::derived_from<std::remove_cvref_t<Op>, OperatorTag>
auto operator|(const S& source, const Op& op) {
    return op(ToObservable(source));
}

namespace detail {

// Calls fn with the value, or with nothing when fn takes no argument (handy on streams of Unit).
template <class Fn, class T>
decltype(auto) Invoke(Fn& fn, const T& value) {
    if constexpr (std::is_invocable_v<Fn&, const T&>) {
        return std::invoke(fn, value);
    } else {
        return std::invoke(fn);
    }
}

template <class Fn, class T>
using InvokeResult = std::decay_t<decltype(Invoke(std::declval<Fn&>(), std::declval<const T&>()))>;

// The downstream end of one subscription of an operator: forwards until stopped, and releases
// its upstream subscriptions when it stops (completion, error or disposal). Operators with state
// of their own derive from it.
template <class T>
class Sink {
public:
    explicit Sink(Observer<T> observer) : observer_(std::move(observer)) {}
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    virtual ~Sink() = default;

    bool IsStopped() const { return stopped_; }

    void Next(const T& value) {
        if (!stopped_) observer_.Next(value);
    }
    void Error(std::exception_ptr error) {
        if (stopped_) return;
        Stop();
        observer_.Error(error);
    }
    void Completed() {
        if (stopped_) return;
        Stop();
        observer_.Completed();
    }
    // Ends the subscription without telling downstream. The observer itself is kept until the
    // sink goes, since this may be called from inside it.
    void Stop() {
        stopped_ = true;
        upstream_.Dispose();
    }
    // Ties an upstream subscription (or any clean-up) to this sink; released at once when stopped.
    void AddUpstream(Disposable d) { upstream_.Add(std::move(d)); }

private:
    Observer<T> observer_;
    CompositeDisposable upstream_;
    bool stopped_ = false;
};

// The handle a subscriber gets: it can stop the sink but does not keep it alive.
template <class SinkPtr>
Disposable HandleOf(const SinkPtr& sink) {
    std::weak_ptr<typename SinkPtr::element_type> weak = sink;
    return Disposable([weak] {
        if (auto s = weak.lock()) s->Stop();
    });
}

// An upstream observer that hands values to `onNext` and errors and completion to the sink.
template <class TIn, class SinkPtr, class OnNext>
Observer<TIn> Forward(const SinkPtr& sink, OnNext onNext) {
    return Observer<TIn>{std::move(onNext), [sink](std::exception_ptr e) { sink->Error(e); },
                         [sink] { sink->Completed(); }};
}

// Subscribes `source` with `observer` on behalf of `sink` and returns the subscriber's handle.
template <class TIn, class SinkPtr>
Disposable Attach(const Observable<TIn>& source, const SinkPtr& sink, Observer<TIn> observer) {
    sink->AddUpstream(source.Subscribe(std::move(observer)));
    return HandleOf(sink);
}

}  // namespace detail

// ---- Filtering and mapping -------------------------------------------------------------------

template <class Pred>
struct WhereOperator : OperatorTag {
    Pred pred;
    template <class T>
    Observable<T> operator()(const Observable<T>& source) const {
        return Observable<T>([source, pred = pred](Observer<T> observer) mutable {
            auto sink = std::make_shared<detail::Sink<T>>(std::move(observer));
            return detail::Attach(source, sink, detail::Forward<T>(sink, [sink, pred](const T& v) mutable {
                                      if (detail::Invoke(pred, v)) sink->Next(v);
                                  }));
        });
    }
};
// Passes the values for which `pred` holds.
template <class Pred>
WhereOperator<std::decay_t<Pred>> Where(Pred&& pred) {
    return {{}, std::forward<Pred>(pred)};
}

template <class Fn>
struct SelectOperator : OperatorTag {
    Fn fn;
    template <class T>
    auto operator()(const Observable<T>& source) const {
        using R = detail::InvokeResult<Fn, T>;
        return Observable<R>([source, fn = fn](Observer<R> observer) mutable {
            auto sink = std::make_shared<detail::Sink<R>>(std::move(observer));
            return detail::Attach(source, sink, detail::Forward<T>(sink, [sink, fn](const T& v) mutable {
                                      if (!sink->IsStopped()) sink->Next(detail::Invoke(fn, v));
                                  }));
        });
    }
};
// Maps each value through `fn`.
template <class Fn>
SelectOperator<std::decay_t<Fn>> Select(Fn&& fn) {
    return {{}, std::forward<Fn>(fn)};
}

template <class Fn>
struct DoOnNextOperator : OperatorTag {
    Fn fn;
    template <class T>
    Observable<T> operator()(const Observable<T>& source) const {
        return Observable<T>([source, fn = fn](Observer<T> observer) mutable {
            auto sink = std::make_shared<detail::Sink<T>>(std::move(observer));
            return detail::Attach(source, sink, detail::Forward<T>(sink, [sink, fn](const T& v) mutable {
                                      if (sink->IsStopped()) return;
                                      detail::Invoke(fn, v);
                                      sink->Next(v);
                                  }));
        });
    }
};
// Runs `fn` on each value before passing it on.
template <class Fn>
DoOnNextOperator<std::decay_t<Fn>> DoOnNext(Fn&& fn) {
    return {{}, std::forward<Fn>(fn)};
}

struct DistinctUntilChangedOperator : OperatorTag {
    template <class T>
    Observable<T> operator()(const Observable<T>& source) const {
        return Observable<T>([source](Observer<T> observer) {
            struct State : detail::Sink<T> {
                using detail::Sink<T>::Sink;
                std::optional<T> last;
            };
            auto st = std::make_shared<State>(std::move(observer));
            return detail::Attach(source, st, detail::Forward<T>(st, [st](const T& v) {
                                      if (st->last && *st->last == v) return;
                                      st->last = v;
                                      st->Next(v);
                                  }));
        });
    }
};
// Drops a value equal to the one before it.
inline DistinctUntilChangedOperator DistinctUntilChanged() {
    return {};
}

// ---- Counting --------------------------------------------------------------------------------

struct SkipOperator : OperatorTag {
    std::size_t count;
    template <class T>
    Observable<T> operator()(const Observable<T>& source) const {
        return Observable<T>([source, count = count](Observer<T> observer) {
            struct State : detail::Sink<T> {
                using detail::Sink<T>::Sink;
                std::size_t toSkip = 0;
            };
            auto st = std::make_shared<State>(std::move(observer));
            st->toSkip = count;
            return detail::Attach(source, st, detail::Forward<T>(st, [st](const T& v) {
                                      if (st->toSkip > 0) {
                                          --st->toSkip;
                                          return;
                                      }
                                      st->Next(v);
                                  }));
        });
    }
};
// Drops the first `count` values.
inline SkipOperator Skip(std::size_t count) {
    return {{}, count};
}

struct TakeOperator : OperatorTag {
    std::size_t count;
    template <class T>
    Observable<T> operator()(const Observable<T>& source) const {
        return Observable<T>([source, count = count](Observer<T> observer) -> Disposable {
            if (count == 0) {
                observer.Completed();
                return Disposable();
            }
            struct State : detail::Sink<T> {
                using detail::Sink<T>::Sink;
                std::size_t left = 0;
            };
            auto st = std::make_shared<State>(std::move(observer));
            st->left = count;
            return detail::Attach(source, st, detail::Forward<T>(st, [st](const T& v) {
                                      // Counted before delivery: a handler may make the source emit again.
                                      if (st->IsStopped() || st->left == 0) return;
                                      const bool last = --st->left == 0;
                                      st->Next(v);
                                      if (last) st->Completed();
                                  }));
        });
    }
};
// Passes the first `count` values, then completes and releases the source.
inline TakeOperator Take(std::size_t count) {
    return {{}, count};
}
// The first value, then completion. A source that completes empty just completes.
inline TakeOperator First() {
    return {{}, 1};
}

template <class Pred>
struct TakeWhileOperator : OperatorTag {
    Pred pred;
    template <class T>
    Observable<T> operator()(const Observable<T>& source) const {
        return Observable<T>([source, pred = pred](Observer<T> observer) mutable {
            auto sink = std::make_shared<detail::Sink<T>>(std::move(observer));
            return detail::Attach(source, sink, detail::Forward<T>(sink, [sink, pred](const T& v) mutable {
                                      if (sink->IsStopped()) return;
                                      if (detail::Invoke(pred, v)) {
                                          sink->Next(v);
                                      } else {
                                          sink->Completed();
                                      }
                                  }));
        });
    }
};
// Passes values while `pred` holds; the first value that fails it is not passed and completes.
template <class Pred>
TakeWhileOperator<std::decay_t<Pred>> TakeWhile(Pred&& pred) {
    return {{}, std::forward<Pred>(pred)};
}

template <class V>
struct StartWithOperator : OperatorTag {
    std::vector<V> values;
    template <class T>
    Observable<T> operator()(const Observable<T>& source) const {
        return Observable<T>([source, values = values](Observer<T> observer) {
            auto sink = std::make_shared<detail::Sink<T>>(std::move(observer));
            for (const auto& v : values) {
                if (sink->IsStopped()) break;
                const T value(v);
                sink->Next(value);
            }
            return detail::Attach(source, sink,
                                  detail::Forward<T>(sink, [sink](const T& v) { sink->Next(v); }));
        });
    }
};
// Emits `values` on subscription, then the source's values.
template <class... V>
auto StartWith(V&&... values) {
    using C = std::common_type_t<std::decay_t<V>...>;
    return StartWithOperator<C>{{}, std::vector<C>{C(std::forward<V>(values))...}};
}

// ---- Lifetime --------------------------------------------------------------------------------

struct TakeWhileAliveOperator : OperatorTag {
    engine::AliveToken token;
    template <class T>
    Observable<T> operator()(const Observable<T>& source) const {
        return Observable<T>([source, token = token](Observer<T> observer) -> Disposable {
            if (!token.Alive()) {
                observer.Completed();
                return Disposable();
            }
            struct State : detail::Sink<T> {
                using detail::Sink<T>::Sink;
                engine::AliveToken token;
            };
            auto st = std::make_shared<State>(std::move(observer));
            st->token = token;
            std::weak_ptr<State> weak = st;
            // Checked once a frame after the frame's destroys, so a quiet stream also lets go.
            const auto work = FrameScheduler::Add(engine::Phase::DeferredDestroy, [weak] {
                if (auto s = weak.lock(); s && !s->token.Alive()) s->Completed();
            });
            st->AddUpstream(Disposable([work] { FrameScheduler::Remove(work); }));
            return detail::Attach(source, st, detail::Forward<T>(st, [st](const T& v) {
                                      if (st->IsStopped()) return;
                                      if (st->token.Alive()) {
                                          st->Next(v);
                                      } else {
                                          st->Completed();
                                      }
                                  }));
        });
    }
};
// Passes values while the object behind `token` lives; completes and lets go once it is gone
// (noticed on the next value or at the end of the frame it went in).
inline TakeWhileAliveOperator TakeWhileAlive(engine::AliveToken token) {
    return {{}, std::move(token)};
}
inline TakeWhileAliveOperator TakeWhileAlive(const engine::Object& object) {
    return {{}, object.Token()};
}

// ---- Time ------------------------------------------------------------------------------------

// Debounce: a value is passed on once `seconds` of frame time have gone by without a newer one;
// only the latest value of a burst is passed. Completion passes a pending value at once.
struct ThrottleOperator : OperatorTag {
    double seconds;
    bool ignoreTimeScale;
    template <class T>
    Observable<T> operator()(const Observable<T>& source) const {
        return Observable<T>([source, seconds = seconds, unscaled = ignoreTimeScale](Observer<T> observer) {
            struct State : detail::Sink<T> {
                using detail::Sink<T>::Sink;
                std::optional<T> pending;
                double due = 0;
                FrameScheduler::WorkId work = 0;
                void CancelWork() {
                    FrameScheduler::Remove(work);
                    work = 0;
                }
            };
            auto st = std::make_shared<State>(std::move(observer));
            std::weak_ptr<State> weak = st;
            st->AddUpstream(Disposable([weak] {
                if (auto s = weak.lock()) s->CancelWork();
            }));
            auto onNext = [st, seconds, unscaled](const T& v) {
                if (st->IsStopped()) return;
                st->pending = v;
                st->due = FrameScheduler::Now(unscaled) + seconds;
                if (st->work != 0) return;
                st->work = FrameScheduler::Add(engine::Phase::Timers, [st, unscaled] {
                    if (!st->pending ||
                        FrameScheduler::Now(unscaled) < st->due - FrameScheduler::kTimeEpsilon)
                        return;
                    st->CancelWork();
                    T value = std::move(*st->pending);
                    st->pending.reset();
                    st->Next(value);
                });
            };
            auto onError = [st](std::exception_ptr e) {
                st->pending.reset();
                st->Error(e);
            };
            auto onCompleted = [st] {
                if (st->pending && !st->IsStopped()) {
                    T value = std::move(*st->pending);
                    st->pending.reset();
                    st->Next(value);
                }
                st->Completed();
            };
            return detail::Attach(source, st, Observer<T>{onNext, onError, onCompleted});
        });
    }
};
inline ThrottleOperator Throttle(double seconds, bool ignoreTimeScale = false) {
    return {{}, seconds, ignoreTimeScale};
}

// ---- Buffers ---------------------------------------------------------------------------------

template <class C>
struct BufferOperator : OperatorTag {
    Observable<C> closing;
    template <class T>
    Observable<std::vector<T>> operator()(const Observable<T>& source) const {
        using List = std::vector<T>;
        return Observable<List>([source, closing = closing](Observer<List> observer) {
            struct State : detail::Sink<List> {
                using detail::Sink<List>::Sink;
                List items;
                void Flush(bool evenEmpty) {
                    if (this->IsStopped() || (items.empty() && !evenEmpty)) return;
                    List out = std::move(items);
                    items.clear();
                    this->Next(out);
                }
            };
            auto st = std::make_shared<State>(std::move(observer));
            st->AddUpstream(source.Subscribe(
                [st](const T& v) {
                    if (!st->IsStopped()) st->items.push_back(v);
                },
                [st](std::exception_ptr e) { st->Error(e); },
                [st] {
                    st->Flush(false);
                    st->Completed();
                }));
            st->AddUpstream(closing.Subscribe([st](const C&) { st->Flush(true); },
                                              [st](std::exception_ptr e) { st->Error(e); },
                                              [st] {
                                                  st->Flush(false);
                                                  st->Completed();
                                              }));
            return detail::HandleOf(st);
        });
    }
};
// Collects values and emits them as a list each time `closing` fires (an empty list if none came);
// what is left is emitted when either stream completes.
template <StreamSource S>
BufferOperator<ValueOf<S>> Buffer(const S& closing) {
    return {{}, ToObservable(closing)};
}

// Collects values and emits them as one list once `seconds` of frame time pass without a new one:
// a burst closed by a quiet period. Subscribes to the source once, so it suits any source; it
// is what `s | Buffer(s | Throttle(t))` means. Completion emits what is left.
struct BufferUntilQuietOperator : OperatorTag {
    double seconds;
    bool ignoreTimeScale;
    template <class T>
    Observable<std::vector<T>> operator()(const Observable<T>& source) const {
        using List = std::vector<T>;
        return Observable<List>([source, seconds = seconds,
                                 unscaled = ignoreTimeScale](Observer<List> observer) {
            struct State : detail::Sink<List> {
                using detail::Sink<List>::Sink;
                List items;
                double due = 0;
                FrameScheduler::WorkId work = 0;
                void CancelWork() {
                    FrameScheduler::Remove(work);
                    work = 0;
                }
                void Flush() {
                    CancelWork();
                    if (this->IsStopped() || items.empty()) return;
                    List out = std::move(items);
                    items.clear();
                    this->Next(out);
                }
            };
            auto st = std::make_shared<State>(std::move(observer));
            std::weak_ptr<State> weak = st;
            st->AddUpstream(Disposable([weak] {
                if (auto s = weak.lock()) s->CancelWork();
            }));
            auto onNext = [st, seconds, unscaled](const T& v) {
                if (st->IsStopped()) return;
                st->items.push_back(v);
                st->due = FrameScheduler::Now(unscaled) + seconds;
                if (st->work != 0) return;
                st->work = FrameScheduler::Add(engine::Phase::Timers, [st, unscaled] {
                    if (FrameScheduler::Now(unscaled) >= st->due - FrameScheduler::kTimeEpsilon) st->Flush();
                });
            };
            auto onCompleted = [st] {
                st->Flush();
                st->Completed();
            };
            return detail::Attach(
                source, st, Observer<T>{onNext, [st](std::exception_ptr e) { st->Error(e); }, onCompleted});
        });
    }
};
inline BufferUntilQuietOperator BufferUntilQuiet(double seconds, bool ignoreTimeScale = false) {
    return {{}, seconds, ignoreTimeScale};
}

// ---- Combining -------------------------------------------------------------------------------

// Every value of every source; completes when all have completed, fails on the first error.
template <class T>
Observable<T> Merge(std::vector<Observable<T>> sources) {
    return Observable<T>([sources = std::move(sources)](Observer<T> observer) -> Disposable {
        if (sources.empty()) {
            observer.Completed();
            return Disposable();
        }
        struct State : detail::Sink<T> {
            using detail::Sink<T>::Sink;
            std::size_t active = 0;
        };
        auto st = std::make_shared<State>(std::move(observer));
        st->active = sources.size();
        for (const auto& source : sources) {
            if (st->IsStopped()) break;
            st->AddUpstream(source.Subscribe([st](const T& v) { st->Next(v); },
                                             [st](std::exception_ptr e) { st->Error(e); },
                                             [st] {
                                                 if (--st->active == 0) st->Completed();
                                             }));
        }
        return detail::HandleOf(st);
    });
}
template <StreamSource S, StreamSource... More>
requires(std::same_as<ValueOf<S>, ValueOf<More>>&&...) Observable<ValueOf<S>> Merge(const S& first,
                                                                                    const More&... more) {
    return Merge(std::vector<Observable<ValueOf<S>>>{ToObservable(first), ToObservable(more)...});
}

namespace detail {

// State shared by the two-source combiners.
template <class A, class B, class R, class Fn>
struct PairState : Sink<R> {
    PairState(Observer<R> observer, Fn f) : Sink<R>(std::move(observer)), fn(std::move(f)) {}
    Fn fn;
    std::optional<A> a;
    std::optional<B> b;
    bool aDone = false, bDone = false;
    void Emit() {
        if (this->IsStopped()) return;
        R value = fn(*a, *b);
        this->Next(value);
    }
};

template <class SinkPtr>
std::function<void(std::exception_ptr)> ErrorTo(const SinkPtr& sink) {
    return [sink](std::exception_ptr e) { sink->Error(e); };
}

}  // namespace detail

// fn(latest of a, latest of b) each time either emits, once both have emitted. Completes when
// both have completed, or when one completes without ever emitting.
template <StreamSource SA, StreamSource SB, class Fn>
auto CombineLatest(const SA& sa, const SB& sb, Fn fn) {
    using A = ValueOf<SA>;
    using B = ValueOf<SB>;
    using R = std::decay_t<std::invoke_result_t<Fn&, const A&, const B&>>;
    using State = detail::PairState<A, B, R, Fn>;
    return Observable<R>([a = ToObservable(sa), b = ToObservable(sb), fn](Observer<R> observer) {
        auto st = std::make_shared<State>(std::move(observer), fn);
        st->AddUpstream(a.Subscribe(
            [st](const A& v) {
                st->a = v;
                if (st->b) st->Emit();
            },
            detail::ErrorTo(st),
            [st] {
                st->aDone = true;
                if (!st->a || st->bDone) st->Completed();
            }));
        st->AddUpstream(b.Subscribe(
            [st](const B& v) {
                st->b = v;
                if (st->a) st->Emit();
            },
            detail::ErrorTo(st),
            [st] {
                st->bDone = true;
                if (!st->b || st->aDone) st->Completed();
            }));
        return detail::HandleOf(st);
    });
}
// The same, with each source starting from a value of its own: emits fn(startA, startB) at once.
template <StreamSource SA, class VA, StreamSource SB, class VB, class Fn>
auto CombineLatest(const SA& sa, VA startA, const SB& sb, VB startB, Fn fn) {
    return CombineLatest(sa | StartWith(ValueOf<SA>(std::move(startA))),
                         sb | StartWith(ValueOf<SB>(std::move(startB))), std::move(fn));
}

// A pair forms as soon as both sources have emitted since the last pair, from the latest value
// of each: fn(a, b). Completes once a completed source can no longer take part in a pair.
template <StreamSource SA, StreamSource SB, class Fn>
auto ZipLatest(const SA& sa, const SB& sb, Fn fn) {
    using A = ValueOf<SA>;
    using B = ValueOf<SB>;
    using R = std::decay_t<std::invoke_result_t<Fn&, const A&, const B&>>;
    using State = detail::PairState<A, B, R, Fn>;
    return Observable<R>([a = ToObservable(sa), b = ToObservable(sb), fn](Observer<R> observer) {
        auto st = std::make_shared<State>(std::move(observer), fn);
        auto tryPair = [](const std::shared_ptr<State>& s) {
            if (!s->a || !s->b) return;
            R value = s->fn(*s->a, *s->b);
            s->a.reset();
            s->b.reset();
            s->Next(value);
            if (s->aDone || s->bDone) s->Completed();
        };
        st->AddUpstream(a.Subscribe(
            [st, tryPair](const A& v) {
                if (st->IsStopped()) return;
                st->a = v;
                tryPair(st);
            },
            detail::ErrorTo(st),
            [st] {
                st->aDone = true;
                if (!st->a) st->Completed();
            }));
        st->AddUpstream(b.Subscribe(
            [st, tryPair](const B& v) {
                if (st->IsStopped()) return;
                st->b = v;
                tryPair(st);
            },
            detail::ErrorTo(st),
            [st] {
                st->bDone = true;
                if (!st->b) st->Completed();
            }));
        return detail::HandleOf(st);
    });
}

}  // namespace platform::rx
