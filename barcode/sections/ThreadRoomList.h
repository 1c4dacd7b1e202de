#pragma once

#include <vector>

namespace veltrosan {
namespace kjq {

// A list that starts with the room the thread's previous run left in room
// and hands it back, emptied, when it goes. The room is taken, not shared:
// a run nested in this one starts without it.
template <typename T>
class ThreadRoomList {
public:
    explicit ThreadRoomList(std::vector<T>& room) : m_room(room) { list.swap(m_room); }
    ThreadRoomList(const ThreadRoomList&) = delete;
    ThreadRoomList& operator=(const ThreadRoomList&) = delete;
    ~ThreadRoomList()
    {
        list.clear();
        if (list.capacity() > m_room.capacity())
            list.swap(m_room);
    }

    std::vector<T> list;

private:
    std::vector<T>& m_room;
};

}  // namespace kjq
}  // namespace veltrosan
