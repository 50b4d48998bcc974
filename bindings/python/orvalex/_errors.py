"""The exception of the orvalex module."""


class ComError(OSError):
    """A call into the component failed.

    ``hresult`` is the COM result code as an unsigned number (0x80004005 for
    E_FAIL), ``description`` the error description the component published
    for the call (its activity log's summary), and ``source`` the object that
    published it ("OrvalexXml.OrvalexXml"). ``str(error)`` is the description,
    or a short text of what failed when the component gave none.
    """

    def __init__(self, hresult, description="", source="", message=None):
        self.hresult = hresult
        self.description = description
        self.source = source
        text = message or description or "call failed with HRESULT 0x%08X" % hresult
        super().__init__(text)

    def __str__(self):
        return self.args[0]

    def __reduce__(self):
        return (type(self), (self.hresult, self.description, self.source, self.args[0]))
