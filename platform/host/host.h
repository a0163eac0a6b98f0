// What a front-end gives the machine: its turn whenever the program polls for input.
#pragma once

namespace pc {

class Machine;

class Host {
  public:
    virtual ~Host() = default;
    // Called on every keyboard (INT 16h) and mouse (INT 33h) poll. The front-end takes in host
    // input here, presents a frame when one is due, and may sleep while the program idles.
    virtual void Poll(Machine& machine) = 0;
};

}  // namespace pc
