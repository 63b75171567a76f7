// A misbehaving server on the loopback for whole-game tests. It prints its port, then serves
// until killed:  slow     accepts and never answers
//                garbage  answers every connection with bytes that are no protocol, and closes
//                refused  prints a port nobody listens on and exits
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s slow|garbage|refused\n", argv[0]);
        return 2;
    }
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 1;
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    if (std::strcmp(argv[1], "refused") == 0) return close(listener);
    if (listen(listener, 16) != 0) return 1;
    std::vector<int> held;
    for (;;) {
        const int connection = accept(listener, nullptr, nullptr);
        if (connection < 0) continue;
        if (std::strcmp(argv[1], "garbage") == 0) {
            static const char junk[] = "\x17\x03\x03\xff\xffnot a handshake\r\n\r\n{]]";
            if (write(connection, junk, sizeof junk - 1) < 0) std::perror("write");
            close(connection);
        } else {
            held.push_back(connection);
        }
    }
}
