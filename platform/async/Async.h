#pragma once

// Everything of the task and routine library in one include.
#include "platform/async/CancellationToken.h"
#include "platform/async/CancellationTokenSource.h"
#include "platform/async/OperationCanceledException.h"
#include "platform/async/Routine.h"
#include "platform/async/RunOnThreadPool.h"
#include "platform/async/Task.h"
#include "platform/async/TaskCompletionSource.h"
#include "platform/async/ThreadPool.h"
#include "platform/async/TimeKind.h"
#include "platform/async/Timeout.h"
#include "platform/async/TimeoutException.h"
#include "platform/async/Waits.h"
#include "platform/async/WhenAll.h"
#include "platform/async/WhenAny.h"
