#ifndef CONNECTFAILURE_H
#define CONNECTFAILURE_H

#include <QString>

// Words for the result of a connection attempt, as the operator reads them
// after "Connect Controller Failed：".
class ConnectFailure
{
public:
    // The library's result of opening a controller: its own negative codes
    // and the platform's positive error numbers. Empty for 0.
    static QString reason(int code);
    // The address and port are connected already as device `id`.
    static QString alreadyConnected(int id);
};

#endif
