#pragma once

// Where the x87 kernel finds each field of EscapeLanes, Orbit and Escape, in bytes. Plain
// #defines, because the kernel's assembly includes them too; escape_lanes.hh checks every one
// against the structs' own layout.

#define LANES_ZR 0                   // long double zr[3]
#define LANES_ZI 48                  // long double zi[3]
#define LANES_CHECKED_ZR 192         // long double checked_zr[3]: z at the last checkpoint
#define LANES_CHECKED_ZI 240         // long double checked_zi[3]
#define LANES_N 288                  // uint32_t n[3]: steps taken so far
#define LANES_LIMIT 300              // uint32_t limit[3]
#define LANES_CHECKPOINT 312         // uint32_t checkpoint[3]
#define LANES_CI_DOUBLE 328          // double ci_double[3]
#define LANES_CI_IS_DOUBLE 352       // uint8_t ci_is_double[3]: 1 where ci_double is ci
#define LANES_QUEUE 360              // const Orbit*: the orbits waiting for a lane
#define LANES_RESULTS 368            // Escape*: {count, steps}
#define LANES_PLACES 376             // const uint32_t*: each queued orbit's place in results
#define LANES_QUEUED 384             // uint32_t: how many the queue holds
#define LANES_NEXT 388               // uint32_t: the next to take
#define LANES_HOLDS 392              // uint32_t holds[3]: each lane's orbit, by its place in the queue
#define LANES_FRESH_LIMIT 404        // uint32_t: a queued orbit's limit
#define LANES_FRESH_CHECKPOINT 408   // uint32_t: and its first checkpoint
#define LANES_END_COUNT 412          // uint32_t: max_iter + 1
#define LANES_FRESH_CI_IS_DOUBLE 416 // uint8_t: 1 where every queued ci is a double
#define LANES_C_AT 424               // const long double* c_at[3]: each lane's cr, ci 16 bytes on

#define ORBIT_ZR 0
#define ORBIT_ZI 16
#define ORBIT_CR 32
#define ORBIT_CI 48
#define ORBIT_N 64
#define ORBIT_SIZE 80

#define ESCAPE_COUNT 0
#define ESCAPE_STEPS 4
#define ESCAPE_SIZE 8

// From cr to ci, in a lane's c and in a queued orbit alike, where c_at points.
#define CI_AFTER_CR 16
