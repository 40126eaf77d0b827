#include "BackgroundTaskPool.h"

#include "GstPtr.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

struct Job {
    GstTaskPoolFunction function;
    gpointer data;
};

gpointer runLowered(gpointer data)
{
    const Job job = *static_cast<Job *>(data);
    delete static_cast<Job *>(data);
    BackgroundTaskPool::lowerThisThread();
    job.function(job.data);
    return nullptr;
}

// The handle of a task's thread is its GThread, joined when GStreamer joins the task.
gpointer push(GstTaskPool *, GstTaskPoolFunction function, gpointer data, GError **error)
{
    auto *job = new Job{function, data};
    GThread *thread = g_thread_try_new("background-task", &runLowered, job, error);
    if (!thread)
        delete job;
    return thread;
}

void join(GstTaskPool *, gpointer handle)
{
    if (handle)
        g_thread_join(static_cast<GThread *>(handle));
}

void disposeHandle(GstTaskPool *, gpointer handle)
{
    if (handle)
        g_thread_unref(static_cast<GThread *>(handle));
}

void classInit(gpointer klass, gpointer)
{
    auto *pool = GST_TASK_POOL_CLASS(klass);
    // No shared threads to make or end: each task starts a thread of its own.
    pool->prepare = [](GstTaskPool *, GError **) {};
    pool->cleanup = [](GstTaskPool *) {};
    pool->push = &push;
    pool->join = &join;
    pool->dispose_handle = &disposeHandle;
}

GType poolType()
{
    static const GType type = g_type_register_static_simple(GST_TYPE_TASK_POOL, "VanteloBackgroundTaskPool",
                                                            sizeof(GstTaskPoolClass), &classInit,
                                                            sizeof(GstTaskPool), nullptr, GTypeFlags(0));
    return type;
}

// On the thread that creates a task (a state change, a demuxer bringing up its pads), before
// the task starts its thread.
GstBusSyncReply onMessage(GstBus *, GstMessage *message, gpointer pool)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_STREAM_STATUS)
        return GST_BUS_PASS;
    GstStreamStatusType type = GST_STREAM_STATUS_TYPE_CREATE;
    GstElement *owner = nullptr;
    gst_message_parse_stream_status(message, &type, &owner);
    const GValue *object = gst_message_get_stream_status_object(message);
    if (type == GST_STREAM_STATUS_TYPE_CREATE && object && G_VALUE_HOLDS(object, GST_TYPE_TASK))
        gst_task_set_pool(GST_TASK(g_value_get_object(object)), GST_TASK_POOL(pool));
    return GST_BUS_PASS;
}

} // namespace

void BackgroundTaskPool::adopt(GstElement *pipeline)
{
    GstPtr<GstBus> bus(gst_element_get_bus(pipeline));
    if (!bus)
        return;
    auto *pool = static_cast<GstTaskPool *>(g_object_new(poolType(), nullptr));
    gst_object_ref_sink(pool);
    // The bus holds the pool until the handler goes; every task given the pool holds it too.
    gst_bus_set_sync_handler(bus.get(), &onMessage, pool, &gst_object_unref);
}

bool BackgroundTaskPool::lowerThisThread()
{
    const auto thread = id_t(syscall(SYS_gettid));
    // A thread made by one already lower keeps its lower place.
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (errno != 0)
        return false;
    return setpriority(PRIO_PROCESS, thread, std::max(now, niceValue)) == 0;
}
