// What one remote server allows its clients: how many connections it keeps open at once and how
// long a connection may stay without sending a byte. A phone asks with its request right after
// connecting; a peer that holds connections open without asking only takes places.
#pragma once

struct ConnectionLimits {
    int maxOpen = 256;
    int idleMs = 10'000;
};
