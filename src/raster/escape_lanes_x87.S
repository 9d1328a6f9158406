# Three orbits of z <- z^2 + c iterated side by side in the x87's eight registers.
#
# One orbit is a chain of dependent multiplies and adds that leaves the unit idle most of
# the time; three independent orbits fill those gaps. Each gets exactly the operations of
# the plain loop in escape_count.cc, each rounded to the 64-bit significand: squares, their
# sum tested against 4, then
#   zr' = (zr*zr - zi*zi) + cr    and    zi' = (zi*zr + zi*zr) + ci.
# A lane stops when its orbit has escaped, or when its n has reached its own limit; it then
# stops before its escape test there, with z untouched, and its caller makes that test. The
# kernel returns at the first lane that stops, so that its caller can record that pixel and
# give the lane a new one, or test for a stop and let the orbit go on.
#
# korvane_escape_lanes(EscapeLanes* lanes /* rdi */)
#   lanes: zr[3] at 0, 16, 32; zi[3] at 48, 64, 80; cr[3] at 96, 112, 128; ci[3] at 144,
#          160, 176 (long doubles); n[3] at 192, 196, 200 (steps taken so far); limit[3] at
#          204, 208, 212; ci_double[3] at 216, 224, 232 (doubles); ci_is_double[3] at 240,
#          241, 242 (bytes, 1 where ci_double holds ci exactly).
#   returns 2 * lane + (1 if that lane reached its limit, 0 if it escaped); on return every
#   lane holds its orbit as far as it got, but an escaped lane's z is not kept.
#
# Register stack while looping, top first: zi2 zr2 zi1 zr1 zi0 zr0, and two temporaries.
# No register is left for 4.0, so each step loads it from memory into the slot that s and
# a - b have made free. fadd has no 80-bit memory form, and an 80-bit load takes about four
# cycles: cr comes with one each step, ci too unless it is a double (every row of the
# classic plots), which is added straight from memory, with the same result.

    .intel_syntax noprefix
    .section .rodata
    .p2align 2
escape_limit:
    .float 4.0

    .text

# One step of lane k, whose n and limit are in the registers given and whose zr and zi are
# st(zr) and st(zi) between steps; zr7, zi7 and zr8 are those slots with one and two
# temporaries on top (the assembler takes no sums in st()). The comments show the top,
# then the slot that changed.
    .macro lane_step k, n, limit, zr, zr7, zi7, zr8
    cmp     \n, \limit
    jae     .Llimit\k                   # at its limit: no escape test, z kept
    fld     st(\zr)                     # zr
    fmul    st(0), st(\zi7)             # p = zr * zi
    fadd    st(0), st(0)                # p + p
    test    cl, 1 << \k
    jz      .Lci80_\k
    fadd    qword ptr [rdi+216+8*\k]    # zi' = (p + p) + ci
.Lci_added\k:
    fxch    st(\zi7)                    # zi | slot zi: zi'
    fmul    st(0), st(0)                # b = zi^2
    fxch    st(\zr7)                    # zr | slot zr: b
    fmul    st(0), st(0)                # a = zr^2
    fld     st(0)                       # a a
    fsub    st(0), st(\zr8)             # a - b, a
    fxch    st(\zr8)                    # b a | slot zr: a - b
    faddp   st(1), st(0)                # s = a + b
    fld     dword ptr [rip+escape_limit]
    fcomip  st(0), st(1)                # 4 against s; pops 4
    jbe     .Lescaped_or_nan\k          # 4 <= s, or unordered
.Lgo_on\k:
    fstp    st(0)                       # drop s
    fld     tbyte ptr [rdi+96+16*\k]
    faddp   st(\zr7), st(0)             # slot zr: zr' = (a - b) + cr
    add     \n, 1
    .endm

# The rest of lane k's step, out of the loop: ci at 80 bits, and the escape test's end.
    .macro lane_exits k
.Lci80_\k:
    fld     tbyte ptr [rdi+144+16*\k]
    faddp   st(1), st(0)                # zi' = (p + p) + ci
    jmp     .Lci_added\k
.Lescaped_or_nan\k:
    jp      .Lgo_on\k                   # unordered: not escaped, as in the plain loop
    mov     eax, 2*\k
    jmp     .Ldrop
    .endm

    .p2align 4
    .globl korvane_escape_lanes
    .type korvane_escape_lanes, @function
korvane_escape_lanes:
    mov     r8d, [rdi+192]              # n0
    mov     r9d, [rdi+196]              # n1
    mov     r10d, [rdi+200]             # n2
    mov     r11d, [rdi+204]             # limit0
    mov     esi, [rdi+208]              # limit1
    mov     edx, [rdi+212]              # limit2
    movzx   ecx, byte ptr [rdi+240]     # cl: bit k set where lane k's ci is a double
    movzx   eax, byte ptr [rdi+241]
    lea     ecx, [rcx+2*rax]
    movzx   eax, byte ptr [rdi+242]
    lea     ecx, [rcx+4*rax]
    fld     tbyte ptr [rdi+0]           # zr0
    fld     tbyte ptr [rdi+48]          # zi0
    fld     tbyte ptr [rdi+16]          # zr1
    fld     tbyte ptr [rdi+64]          # zi1
    fld     tbyte ptr [rdi+32]          # zr2
    fld     tbyte ptr [rdi+80]          # zi2

    .p2align 4
.Lstep:
    lane_step 0, r8d, r11d, 5, 6, 5, 7
    lane_step 1, r9d, esi, 3, 4, 3, 5
    lane_step 2, r10d, edx, 1, 2, 1, 3
    jmp     .Lstep

    lane_exits 0
    lane_exits 1
    lane_exits 2
.Ldrop:
    fstp    st(0)                       # drop s
    jmp     .Lstore
.Llimit0:
    mov     eax, 1
    jmp     .Lstore
.Llimit1:
    mov     eax, 3
    jmp     .Lstore
.Llimit2:
    mov     eax, 5
.Lstore:
    mov     [rdi+192], r8d
    mov     [rdi+196], r9d
    mov     [rdi+200], r10d
    fstp    tbyte ptr [rdi+80]          # zi2
    fstp    tbyte ptr [rdi+32]          # zr2
    fstp    tbyte ptr [rdi+64]          # zi1
    fstp    tbyte ptr [rdi+16]          # zr1
    fstp    tbyte ptr [rdi+48]          # zi0
    fstp    tbyte ptr [rdi+0]           # zr0: the stack is empty again
    ret
    .size korvane_escape_lanes, .-korvane_escape_lanes

    .section .note.GNU-stack,"",@progbits
