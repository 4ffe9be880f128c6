#!/usr/bin/env python3
"""A Brevo-1 peak-flow meter in remote mode, on one end of a pseudo-terminal pair.

It answers DI, RO, GT and VM from a scripted memory, acknowledges UT, CM and ST with ACK and ignores
XR. Per reply it can corrupt the checksum, change the length, delay, split, stay silent, send noise first,
send other bytes instead or withhold an ACK. Every byte it receives is appended to the log file.

Standard library only, and deliberately built without the product's frame code.

Script (JSON), every key optional:
  identity    text after "VCDI" in the identify reply (default "BRV0001234")
  clockreset  text after "VCRO": flag, first and last affected record (default "0000000")
  clock       YYMMDDhhmmss after "VCGT" (default: the current UTC time)
  memory      list of memory records; each an object of fields (see RECORD_FIELDS, given as the texts
              the meter stores) or {"raw": "<hex>"} for the whole frame
  faults      list of {"command": "VM", "reply": n (1-based, omitted = every reply), and any of
              "corrupt": true, "lengthdelta": n, "delay": s, "split": [sizes], "splitdelay": s,
              "silent": true, "noise": "<hex>", "raw": "<hex>", "noack": true}
"""

import argparse
import json
import os
import select
import sys
import termios
import time
import tty

STX, ETX, ACK, REJECT = 0x02, 0x03, 0x06, 0x0F

RECORD_FIELDS = [
    ("serial", "BRV0001234"),
    ("fev1", "345"),
    ("pef", "512"),
    ("unused1", "0" * 21),
    ("time", "240715083000"),
    ("pefquality", "0"),
    ("fev1quality", "1"),
    ("unused2", "000000"),
    ("blows", "03"),
]


def xor(data):
    result = 0
    for b in data:
        result ^= b
    return result


def frame(body):
    """STX, the body, ETX and the XOR of all of them."""
    data = bytes([STX]) + body + bytes([ETX])
    return data + bytes([xor(data)])


class Meter:
    def __init__(self, fd, script, log):
        self.fd = fd
        self.script = script
        self.log = log
        self.memory = script.get("memory", [])
        self.faults = script.get("faults", [])
        self.replies = {}
        self.next_record = None  # index of the record an ACK asks for; None when no read runs
        self.pending = bytearray()

    # -- sending ---------------------------------------------------------------------------------

    def fault_for(self, command):
        self.replies[command] = self.replies.get(command, 0) + 1
        n = self.replies[command]
        merged = {}
        for f in self.faults:
            if f.get("command") == command and f.get("reply", n) == n:
                merged.update(f)
        return merged

    def write(self, data):
        while data:
            written = os.write(self.fd, data)
            data = data[written:]

    def send(self, command, body=None, single=None):
        fault = self.fault_for(command)
        if fault.get("silent") or (single is not None and fault.get("noack")):
            return
        if single is not None:
            data = bytes([single])
        else:
            delta = fault.get("lengthdelta", 0)
            if delta < 0:
                body = body[:delta]
            elif delta > 0:
                body = body + b"0" * delta
            data = frame(body)
            if fault.get("corrupt"):
                data = data[:-1] + bytes([data[-1] ^ 0x01])
        if "raw" in fault:
            data = bytes.fromhex(fault["raw"])
        if "noise" in fault:
            data = bytes.fromhex(fault["noise"]) + data
        if "delay" in fault:
            time.sleep(fault["delay"])
        sizes = fault.get("split")
        if not sizes:
            self.write(data)
            return
        for size in sizes:
            self.write(data[:size])
            data = data[size:]
            time.sleep(fault.get("splitdelay", 0.05))
        if data:
            self.write(data)

    def memory_record(self, index):
        record = self.memory[index]
        if "raw" in record:
            return bytes.fromhex(record["raw"])
        text = "".join(str(record.get(name, default)) for name, default in RECORD_FIELDS)
        return text.encode("latin-1")

    def send_record(self):
        if self.next_record < len(self.memory):
            record = self.memory[self.next_record]
            if "raw" in record:
                fault = self.fault_for("VM")
                if not fault.get("silent"):
                    self.write(bytes.fromhex(record["raw"]))
                return
            self.send("VM", b"VCVM" + self.memory_record(self.next_record))
        else:
            serial = self.script.get("identity", "BRV0001234").encode("latin-1")[:10].ljust(10, b" ")
            self.send("VM", b"VCVM" + serial + b"*" * 42 + b"00000" + b"00")

    # -- receiving -------------------------------------------------------------------------------

    def command(self, data):
        if len(data) < 7 or data[1:3] != b"CV" or xor(data[:-1]) != data[-1]:
            return
        code = data[3:5].decode("latin-1")
        if code == "DI":
            self.send(code, b"VCDI" + self.script.get("identity", "BRV0001234").encode("latin-1"))
        elif code == "RO":
            self.send(code, b"VCRO" + self.script.get("clockreset", "0000000").encode("latin-1"))
        elif code == "GT":
            clock = self.script.get("clock") or time.strftime("%y%m%d%H%M%S", time.gmtime())
            self.send(code, b"VCGT" + clock.encode("latin-1"))
        elif code == "VM":
            self.next_record = 0
            self.send_record()
        elif code in ("UT", "CM", "ST"):
            self.send(code, single=ACK)

    def single(self, byte):
        if self.next_record is None:
            return
        if byte == REJECT:
            self.next_record = None
        elif self.next_record >= len(self.memory):
            self.next_record = None  # the end of memory was acknowledged
        else:
            self.next_record += 1
            self.send_record()

    def receive(self, data):
        self.log.write(data)
        self.log.flush()
        for b in data:
            if self.pending:
                self.pending.append(b)
                # A frame ends with the byte after its ETX.
                if len(self.pending) >= 2 and self.pending[-2] == ETX:
                    whole, self.pending = bytes(self.pending), bytearray()
                    self.command(whole)
                elif len(self.pending) > 256:
                    self.pending = bytearray()
            elif b == STX:
                self.pending.append(b)
            elif b in (ACK, REJECT):
                self.single(b)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--ready", required=True)
    args = parser.parse_args()

    with open(args.script, encoding="utf-8") as f:
        script = json.load(f)
    fd = os.open(args.port, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd, termios.TCSANOW)
    with open(args.log, "ab") as log:
        meter = Meter(fd, script, log)
        with open(args.ready, "w", encoding="utf-8") as ready:
            ready.write("ready\n")
        while True:
            readable, _, _ = select.select([fd], [], [], 1.0)
            if not readable:
                continue
            try:
                data = os.read(fd, 4096)
            except OSError:
                time.sleep(0.01)  # the other end is closed for a moment
                continue
            if data:
                meter.receive(data)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
